# Installing and packaging the Linux command-line tool: /usr/bin/quorvel and its
# manual page, as a .deb made by CPack. The version is the project's VERSION.
# Included after the cli/ folder (the quorvel-cli target), natively only.

if(WIN32)
  return()
endif()

include(GNUInstallDirs)

# Manual pages are installed compressed; -n keeps the name and time out of
# the gzip header so the bytes do not change from one build to the next.
set(QUORVEL_MAN_PAGE ${PROJECT_SOURCE_DIR}/packaging/quorvel.1)
set(QUORVEL_MAN_PAGE_GZ ${PROJECT_BINARY_DIR}/quorvel.1.gz)
add_custom_command(OUTPUT ${QUORVEL_MAN_PAGE_GZ}
  COMMAND gzip -9 -n -c ${QUORVEL_MAN_PAGE} > ${QUORVEL_MAN_PAGE_GZ}
  DEPENDS ${QUORVEL_MAN_PAGE}
  VERBATIM)
add_custom_target(quorvel_man_page ALL DEPENDS ${QUORVEL_MAN_PAGE_GZ})

install(TARGETS quorvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUORVEL_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Quorvel <quorvel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rebuilds the map tree file (RPG_RT.lmt) of an RPG_RT game project")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Rebuilds the map tree file (RPG_RT.lmt) of an RPG_RT game project\n from its map files, keeping the old file as RPG_RT.lmt.bak; checks a map\n tree and rescues what a damaged one still holds. Messages in Spanish.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# dpkg-shlibdeps reads the tool's needs: with the C++ runtime linked in, only
# libc6 (>= the newest symbol version it uses).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES OFF)
include(CPack)
