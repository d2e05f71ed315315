# Installs the build in BUILD_DIR into PREFIX and checks what it laid down.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

file(GLOB_RECURSE files RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT files)
# The help pages, as many as there are topics, beside the package's documents.
set(help_pages ${files})
list(FILTER help_pages INCLUDE REGEX "^share/doc/traxel/html/[a-z0-9]+\\.html$")
list(FILTER files EXCLUDE REGEX "^share/doc/traxel/html/")
if(NOT "share/doc/traxel/html/index.html" IN_LIST help_pages)
  message(FATAL_ERROR "no help pages installed: ${help_pages}")
endif()
set(expected
  bin/traxel
  bin/traxel-cli
  share/applications/traxel.desktop
  share/doc/traxel/changelog.gz
  share/doc/traxel/copyright
  share/icons/hicolor/256x256/apps/traxel.png
  share/icons/hicolor/scalable/apps/traxel.svg
  share/mime/packages/traxel.xml)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "installed: ${files}\nexpected: ${expected}")
endif()

find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate not found (package desktop-file-utils, scripts/setup)")
endif()
execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/traxel.desktop
  RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${said}")
endif()

# The installed command-line tool runs from its new place.
execute_process(COMMAND ${PREFIX}/bin/traxel-cli --help RESULT_VARIABLE ran OUTPUT_QUIET)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "installed traxel-cli --help: ${ran}")
endif()
