# Installing and packaging.
#
#   cmake --install BUILD --prefix PREFIX    bin/hikaya, lib/hikaya/ (its shared libraries),
#                                            share/hikaya/resources, the desktop entry, the icon
#                                            and the AppStream metadata
#   cpack -G DEB --config BUILD/CPackConfig.cmake   the same layout under /usr as a .deb
#
# The installed tree finds everything relative to the binary (libraries through its RPATH,
# resources as <prefix>/share/hikaya/resources), so it runs from any prefix, or from a
# package unpacked into a folder without being installed.

# Packaging takes what has been built (`cmake --build` first) instead of building the whole
# tree again, tests and benchmarks included: the package test runs inside a test run.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The build tree's resource folder holds everything generated at build time (books,
# artwork, scenes, sounds, fonts) on top of the source's copy: it is installed whole.
install(DIRECTORY ${PROJECT_BINARY_DIR}/resources/ DESTINATION share/hikaya/resources
        PATTERN .generated EXCLUDE)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.hikaya.Hikaya.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/hikaya.svg DESTINATION share/icons/hicolor/scalable/apps)
# The release date follows SOURCE_DATE_EPOCH when it is set, so a rebuild writes the same file.
string(TIMESTAMP HIKAYA_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/org.hikaya.Hikaya.metainfo.xml
               ${PROJECT_BINARY_DIR}/packaging/org.hikaya.Hikaya.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/org.hikaya.Hikaya.metainfo.xml DESTINATION share/metainfo)

set(HIKAYA_PACKAGE_MAINTAINER "Hikaya developers <hikaya@localhost>"
    CACHE STRING "The Maintainer field of the Debian package: a distributor puts their own")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hikaya)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bilingual Arabic/English picture-book reader for children")
set(CPACK_PACKAGE_DESCRIPTION
    "Children open illustrated books from a shelf and turn their pages with a page curl. Arabic books read right to left, English books left to right. Hikaya remembers the page reached and a star rating for every book, and its interface speaks English and Arabic.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HIKAYA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# Depends is worked out from the binaries (dpkg-shlibdeps), so it lists exactly the SDL,
# SQLite, OpenSSL and curl libraries this build links, at the versions it was built against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
