# Configures the project in subdirectory_consumer/, which adds the bigints
# source tree BIGINTS_SOURCE_DIR with add_subdirectory, checks that it defines
# no target but the library and looked for none of the tests' or benchmarks'
# dependencies, then builds and runs the consumer. Run with cmake -P.
file(REMOVE_RECURSE ${BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/subdirectory_consumer -B ${BINARY}
          -G ${GENERATOR} -DBIGINTS_SOURCE_DIR=${BIGINTS_SOURCE_DIR} -DCMAKE_CXX_COMPILER=${CXX}
          "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
  COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target help
  OUTPUT_VARIABLE targets COMMAND_ERROR_IS_FATAL ANY)
foreach(target factorbench tessary factorial fibonacci modpow search_bench ops_bench
               bench_gmp gmp_reference differential_fuzz)
  if(targets MATCHES "(^|\n)${target}:")
    message(FATAL_ERROR "the consumer's build has the target ${target}")
  endif()
endforeach()
file(READ ${BINARY}/CMakeCache.txt cache)
foreach(variable GMP_INCLUDE_DIR GMP_LIBRARY benchmark_DIR GTest_DIR)
  if(cache MATCHES "(^|\n)${variable}:")
    message(FATAL_ERROR "the consumer's configure step looked for ${variable}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} COMMAND_ERROR_IS_FATAL ANY)
include(${CMAKE_CURRENT_LIST_DIR}/run_consumer.cmake)
