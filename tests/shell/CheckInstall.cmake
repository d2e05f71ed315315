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
  share/bash-completion/completions/traxel-cli
  share/doc/traxel/changelog.gz
  share/doc/traxel/copyright
  share/icons/hicolor/128x128/apps/traxel.png
  share/icons/hicolor/16x16/apps/traxel.png
  share/icons/hicolor/256x256/apps/traxel.png
  share/icons/hicolor/32x32/apps/traxel.png
  share/icons/hicolor/48x48/apps/traxel.png
  share/icons/hicolor/64x64/apps/traxel.png
  share/icons/hicolor/scalable/apps/traxel.svg
  share/man/man1/traxel-cli.1.gz
  share/man/man1/traxel.1.gz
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

# Each icon is of the size its folder names.
foreach(size 16 32 48 64 128 256)
  file(READ ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/traxel.png header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 dimensions)
  string(SUBSTRING "${dimensions}" 0 8 w)
  string(SUBSTRING "${dimensions}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT w EQUAL size OR NOT h EQUAL size)
    message(FATAL_ERROR "the ${size}x${size} icon is ${w}x${h}")
  endif()
endforeach()
# The desktop entry speaks English, and Russian to a Russian desktop.
file(READ ${PREFIX}/share/applications/traxel.desktop entry)
foreach(key GenericName Comment)
  if(NOT entry MATCHES "\n${key}=[A-Za-z]" OR NOT entry MATCHES "\n${key}\\[ru\\]=")
    message(FATAL_ERROR "the desktop entry lacks ${key} in English and [ru]: ${entry}")
  endif()
endforeach()

# The installed command-line tool runs from its new place.
execute_process(COMMAND ${PREFIX}/bin/traxel-cli --help RESULT_VARIABLE ran OUTPUT_QUIET)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "installed traxel-cli --help: ${ran}")
endif()
