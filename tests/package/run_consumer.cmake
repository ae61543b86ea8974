# Included by the consumer scripts: runs the built consumer and compares its
# standard output with consumer/expected_output.txt byte for byte.
execute_process(COMMAND ${BINARY}/consumer OUTPUT_VARIABLE output COMMAND_ERROR_IS_FATAL ANY)
file(READ ${CMAKE_CURRENT_LIST_DIR}/consumer/expected_output.txt expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "consumer printed\n${output}\ninstead of\n${expected}")
endif()
message(STATUS "consumer output as expected")
