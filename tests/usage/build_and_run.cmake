# Installs the library of the build tree BUILD into a fresh PREFIX, compiles
# SOURCE against it into BINARY, runs it and compares its standard output
# with EXPECTED byte for byte; README must show SOURCE (without its opening
# comment) and EXPECTED. Run with cmake -P.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component Development
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE library ${PREFIX}/*/libbigints.a)
if(NOT EXISTS ${PREFIX}/include/bigints/all.h OR NOT library)
  message(FATAL_ERROR "the install lacks all.h or the library")
endif()
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
separate_arguments(engine_link UNIX_COMMAND "${ENGINE_LINK}")
execute_process(
  COMMAND ${CXX} -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror ${cxx_flags} -I${PREFIX}/include ${SOURCE}
          ${library} ${engine_link} -o ${BINARY}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${BINARY} OUTPUT_VARIABLE output COMMAND_ERROR_IS_FATAL ANY)
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "the example printed\n${output}\ninstead of\n${expected}")
endif()
file(READ ${README} readme)
file(READ ${SOURCE} program)
string(REGEX REPLACE "^(//[^\n]*\n)+" "" program "${program}")
string(FIND "${readme}" "${program}" at)
string(FIND "${readme}" "${expected}" printed_at)
if(at EQUAL -1 OR printed_at EQUAL -1)
  message(FATAL_ERROR "README.md does not show ${SOURCE} and its output as they are")
endif()
