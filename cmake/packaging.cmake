# Packages of the library made by cpack from a configured build tree: a
# Debian package (libbigints-dev) and a .tar.gz of the same files, both of
# the install component Development: the headers, the static library, the
# CMake package, bigints.pc and the license. The programs stay out of them.
#
#   cpack --config build/release/CPackConfig.cmake -B build/release/packages
#
# The Debian package installs under /usr; the archive holds the same tree
# below one top directory, to unpack under any prefix.
set(CPACK_PACKAGE_NAME bigints)
set(CPACK_PACKAGE_VENDOR "the bigints authors")
set(CPACK_PACKAGE_CONTACT "the bigints authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION} (C++20 library)")
set(CPACK_PACKAGE_DESCRIPTION
    "A C++20 library of signed integers of unbounded size: the headers, the static library, "
    "a CMake package (find_package(bigints CONFIG)) and a pkg-config file (bigints.pc). "
    "It links nothing but the C++ standard library.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR "")

# Only the library's component, in one package per generator.
set(CPACK_COMPONENTS_ALL Development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_FILE_NAME "bigints-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")

set(CPACK_DEBIAN_PACKAGE_NAME libbigints-dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# A static library of C++ code: a consumer needs a C++20 compiler and its
# standard library, and, in the parallel mode, oneTBB to link against (the
# package's bigints.pc and CMake configuration ask for it).
if(BIGINTS_ENGINE_TARGET STREQUAL "TBB::tbb")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtbb-dev")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "g++ (>= 10) | clang (>= 10), cmake (>= 3.25), pkg-config")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libbigints-dev)

# The prefix differs by generator: /usr for the Debian package, none (the
# archive's top directory) for the archive.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packaging_generator.cmake)

include(CPack)
