# Installs the library component of the build tree BUILD into a fresh PREFIX,
# so nothing of an earlier run can stand in for a missing file. Run with
# cmake -P.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component Development
  COMMAND_ERROR_IS_FATAL ANY)

# The installed headers are the public headers and the detail headers their
# inline bodies include, nothing else: the internal headers of the library
# stay in the source tree.
file(GLOB_RECURSE installed RELATIVE ${PREFIX}/include ${PREFIX}/include/*)
list(SORT installed)
set(expected bigints/all.h bigints/bigints.h bigints/detail/inline.h bigints/detail/word.h
    bigints/format.h bigints/numeric.h bigints/operators.h)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed headers: ${installed}; expected: ${expected}")
endif()
