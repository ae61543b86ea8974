# The reference pages: cmake --build <tree> --target docs writes HTML to
# <tree>/docs/html (index.html is the README). Needs Doxygen and Python 3,
# found here; without them there is no docs target and a status line says
# so, and nothing else changes.
find_package(Doxygen QUIET)
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT DOXYGEN_EXECUTABLE OR NOT Python3_Interpreter_FOUND)
  message(STATUS "bigints: no docs target (needs doxygen and python3)")
  return()
endif()
set(BIGINTS_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/docs/reference/Doxyfile.in ${BIGINTS_DOCS_OUTPUT}/Doxyfile @ONLY)
file(GLOB bigints_public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bigints/*.h)
add_custom_command(
  OUTPUT ${BIGINTS_DOCS_OUTPUT}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E remove_directory ${BIGINTS_DOCS_OUTPUT}/html
  COMMAND ${DOXYGEN_EXECUTABLE} ${BIGINTS_DOCS_OUTPUT}/Doxyfile
  DEPENDS ${bigints_public_headers} ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/docs/reference/doc_comments.py ${BIGINTS_DOCS_OUTPUT}/Doxyfile
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Reference pages: ${BIGINTS_DOCS_OUTPUT}/html/index.html"
  VERBATIM)
add_custom_target(docs DEPENDS ${BIGINTS_DOCS_OUTPUT}/html/index.html)
