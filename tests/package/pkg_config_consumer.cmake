# Compiles the consumer's one source by hand with the flags that
# pkg-config --cflags --libs bigints gives for the package in PREFIX, and runs
# it; then compiles each installed public header on its own with both
# compilers. Run with cmake -P.
file(REMOVE_RECURSE ${BINARY})
file(MAKE_DIRECTORY ${BINARY})
set(ENV{PKG_CONFIG_PATH} "")
file(GLOB_RECURSE pc_files ${PREFIX}/*/bigints.pc)
list(LENGTH pc_files count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one bigints.pc under ${PREFIX}, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs bigints
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "pkg-config --cflags --libs bigints: ${flags}")
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
# A pkg-config user's include directory is not a system one, so the installed
# headers must compile without a warning under the strictest usual flags.
set(strict -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
execute_process(
  COMMAND ${CXX} -std=c++20 ${cxx_flags} ${strict} ${SOURCE} ${flags} -o ${BINARY}/consumer
  COMMAND_ERROR_IS_FATAL ANY)

# Every installed public header, compiled alone with the strict flags by
# g++ and clang++ (those found). format.h is left to its own test: it needs
# the formatting library the package was configured with.
execute_process(COMMAND ${PKG_CONFIG} --cflags bigints
  OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
file(GLOB headers RELATIVE ${PREFIX}/include ${PREFIX}/include/bigints/*.h)
list(REMOVE_ITEM headers bigints/format.h)
set(compilers)
foreach(name g++ clang++)
  find_program(compiler_${name} ${name})
  if(compiler_${name})
    list(APPEND compilers ${compiler_${name}})
  endif()
endforeach()
foreach(compiler IN LISTS compilers)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} stem)
    file(WRITE ${BINARY}/${stem}.cpp "#include <${header}>\n")
    execute_process(
      COMMAND ${compiler} -std=c++20 ${strict} -fsyntax-only ${BINARY}/${stem}.cpp ${cflags}
      RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${header} does not compile cleanly with ${compiler} ${strict}:\n${errors}")
    endif()
  endforeach()
  message(STATUS "every public header compiles cleanly with ${compiler}")
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/run_consumer.cmake)
