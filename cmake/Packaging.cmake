# The Debian package: `cpack -G DEB` in a build folder makes
# tessaro_<version>_amd64.deb from what `cmake --install` puts in place: both
# programs, their manual pages, the desktop entry, the AppStream metadata, the
# icons, the licence and the changelog.
set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VENDOR "The Tessaro developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small ray tracer that draws random scenes, with a Japanese interface")
set(CPACK_PACKAGE_DESCRIPTION "\
Tessaro picks every parameter from fixed lists and seeds a reproducible random
scene from a data number: a checkered ground slab with up to 49 boxes and
ellipsoids, one light, shadows, highlights and mirror reflections. The picture
is traced block by block in a window. tessaro-render draws the same pictures
without a display.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TESSARO_HOMEPAGE}")
set(CPACK_PACKAGE_CONTACT "${TESSARO_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSARO_MAINTAINER}")
# The libraries the programs link (Qt among them) are found by dpkg-shlibdeps;
# the windows need a font with Japanese glyphs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk")
# The toolkit's own dialogs (the folder chooser, OK and Cancel) speak the
# chosen language only with its translations; without them they speak English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)

# The changelog, in Debian's form for a native package, made from the
# releases of cmake/Releases.cmake (written only when it changed).
set(_changelog ${CMAKE_BINARY_DIR}/changelog)
file(GENERATE OUTPUT ${_changelog} CONTENT "${TESSARO_CHANGELOG}")
tessaro_gzip(${_changelog})
add_custom_target(tessaro-changelog ALL DEPENDS ${_changelog}.gz)
install(FILES ${_changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessaro)
