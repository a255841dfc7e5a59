# What an installation holds: the program, its desktop entry and icons, and its manual page.
# `cmake --install` (make install) puts them under the prefix; CPack (make deb) packs the same
# files under /usr into a Debian package.
include(GNUInstallDirs)

if(TARGET orvex)
  install(TARGETS orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/assets/orvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/orvex_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvex.png)
endforeach()

# The manual page, with the version filled in and compressed as man expects it (-n: no time
# stamp, so the same source gives the same file).
configure_file(${CMAKE_CURRENT_LIST_DIR}/orvex.1.in ${CMAKE_BINARY_DIR}/orvex.1 @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/orvex.1.gz
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/orvex.1 -c > ${CMAKE_BINARY_DIR}/orvex.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/orvex.1
  VERBATIM)
add_custom_target(orvex_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/orvex.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/orvex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: orvex_<version>_<arch>.deb. Its dependencies are those of the shared
# libraries the binary links (dpkg-shlibdeps), and what those cannot show: Qt loads its X11
# platform plugin at run time, the menus and the about box are Chinese text, and the toolkit's
# own words in the dialogs ("Cancel", "Look in") come from its Chinese translations.
set(ORVEX_MAINTAINER "ORVEX developers <orvex@localhost>" CACHE STRING "The Debian package's Maintainer field")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORVEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-shot screenshot tool for X11")
set(CPACK_PACKAGE_DESCRIPTION "ORVEX freezes the screen when it starts, lets the user frame a window or a
region, annotate it, and save, copy or pin it on the screen. Each run takes
one screenshot; it is meant to be started from a key. It needs an X11 session.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, qt6-translations-l10n")
# CPack installs the one component there is by name, so that the list it writes into the build
# directory (install_manifest_Unspecified.txt) leaves make install's install_manifest.txt alone.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
# Only the package: no source archive beside it.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
