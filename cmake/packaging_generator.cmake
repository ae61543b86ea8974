# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE): the Debian
# package installs under /usr, the archive holds the tree below its top
# directory.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
