# Installs the library component of the build tree BUILD into a fresh PREFIX,
# so nothing of an earlier run can stand in for a missing file. Run with
# cmake -P.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component Development
  COMMAND_ERROR_IS_FATAL ANY)
