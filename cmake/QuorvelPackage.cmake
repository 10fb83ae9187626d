# Installing and packaging the Linux command-line tool: /usr/bin/quorvel and its
# manual page, as a .deb made by CPack. The version is the project's VERSION.
# Included after the cli/ folder (the quorvel-cli target), natively only.

if(WIN32)
  return()
endif()

include(GNUInstallDirs)

# Manual pages are installed compressed; -n keeps the name and time out of
# the gzip header so the bytes do not change from one build to the next.
# The English page in man1, each other language's in <language>/man1 (what man
# shows under that language's locale: es, pt_BR, de, fr, ru, ja, zh_CN, zh_TW).
set(QUORVEL_MAN_LANGUAGES es pt_BR de fr ru ja zh_CN zh_TW)
set(QUORVEL_MAN_PAGES_GZ "")
set(man_pages quorvel.1)
foreach(language IN LISTS QUORVEL_MAN_LANGUAGES)
  list(APPEND man_pages quorvel.${language}.1)
endforeach()
foreach(page IN LISTS man_pages)
  set(page_gz ${PROJECT_BINARY_DIR}/${page}.gz)
  add_custom_command(OUTPUT ${page_gz}
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/${page} > ${page_gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${page}
    VERBATIM)
  list(APPEND QUORVEL_MAN_PAGES_GZ ${page_gz})
endforeach()
add_custom_target(quorvel_man_page ALL DEPENDS ${QUORVEL_MAN_PAGES_GZ})

install(TARGETS quorvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/quorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(language IN LISTS QUORVEL_MAN_LANGUAGES)
  install(FILES ${PROJECT_BINARY_DIR}/quorvel.${language}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1
    RENAME quorvel.1.gz)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Quorvel <quorvel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rebuilds the map tree file (RPG_RT.lmt) of an RPG_RT game project")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Rebuilds the map tree file (RPG_RT.lmt) of an RPG_RT game project\n from its map files, keeping the old file as RPG_RT.lmt.bak; checks a map\n tree and rescues what a damaged one still holds. Messages in Spanish,\n English, Portuguese, German, French, Russian, Japanese or Chinese, as the\n locale asks.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# dpkg-shlibdeps reads the tool's needs: with the C++ runtime linked in, only
# libc6 (>= the newest symbol version it uses).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES OFF)
include(CPack)
