# `cpack -G DEB` in a build folder: traxel_VERSION_amd64.deb with both programs, the
# desktop entry, the icons, the report file type, the help pages, the manual pages and
# the bash completion. Its Depends come from
# the programs' shared libraries (dpkg-shlibdeps).
include(GNUInstallDirs)

set(TRAXEL_PACKAGE_MAINTAINER "Traxel developers <traxel@example.org>"
    CACHE STRING "Maintainer of the Debian package")
set(TRAXEL_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/traxel)

# What Debian asks of every package: its copyright and its changelog, compressed.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
               ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/packaging/changelog >
          ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(traxel_package_changelog ALL
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${TRAXEL_PACKAGE_DOCDIR})

# The manual pages, compressed as Debian keeps them, and the bash completion of traxel-cli.
foreach(page traxel.1 traxel-cli.1)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/${page}.gz
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/man/${page} >
            ${PROJECT_BINARY_DIR}/packaging/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND traxel_manual_pages ${PROJECT_BINARY_DIR}/packaging/${page}.gz)
endforeach()
add_custom_target(traxel_manual_pages ALL DEPENDS ${traxel_manual_pages})
install(FILES ${traxel_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/traxel-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME traxel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Traxel developers")
set(CPACK_PACKAGE_CONTACT ${TRAXEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "traffic measurements of telephone exchanges")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads the binary measuring reports of an exchange, stores their trunk group
counters in a local database, charts them, and writes busy-hour statistics into
workbooks for the desktop's spreadsheet program. Includes traxel-cli, the same
work from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The workbooks' rows and name columns are measured for the widths of Calibri, their font,
# which LibreOffice shows with Carlito; libreoffice-calc alone does not bring it. Gnumeric
# prints the workbooks badly (blank pages after manual page breaks, an assertion on merged
# cells): it is not recommended.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc, fonts-crosextra-carlito")
include(CPack)
