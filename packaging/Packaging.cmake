# Installing and packaging.
#
#   cmake --install BUILD --prefix PREFIX    bin/hikaya, lib/hikaya/ (its shared libraries),
#                                            share/hikaya/resources, the desktop entry, the icon
#                                            and the AppStream metadata
#   cpack -G DEB --config BUILD/CPackConfig.cmake   the same layout under /usr as a .deb, and
#                                            hikaya-server's own .deb: bin/hikaya-server and
#                                            its example service, settings and setup under
#                                            share/doc/hikaya-server
#
# The reader is the install component "hikaya" (the default of every install rule, see
# cmake/Hikaya.cmake), the server "server": `cmake --install BUILD --component hikaya`
# installs the reader alone.
#
# The installed tree finds everything relative to the binary (libraries through its RPATH,
# resources as <prefix>/share/hikaya/resources), so it runs from any prefix, or from a
# package unpacked into a folder without being installed.

# Packaging takes what has been built (`cmake --build` first) instead of building the whole
# tree again, tests and benchmarks included: the package test runs inside a test run.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The build tree's resource folder holds everything generated at build time (books,
# artwork, scenes, sounds, fonts) on top of the source's copy: it is installed whole.
install(DIRECTORY ${PROJECT_BINARY_DIR}/resources/ DESTINATION share/hikaya/resources COMPONENT hikaya
        PATTERN .generated EXCLUDE)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.hikaya.Hikaya.desktop DESTINATION share/applications COMPONENT hikaya)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/hikaya.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT hikaya)
# The release date follows SOURCE_DATE_EPOCH when it is set, so a rebuild writes the same file.
string(TIMESTAMP HIKAYA_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/org.hikaya.Hikaya.metainfo.xml
               ${PROJECT_BINARY_DIR}/packaging/org.hikaya.Hikaya.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/org.hikaya.Hikaya.metainfo.xml DESTINATION share/metainfo COMPONENT hikaya)

set(HIKAYA_PACKAGE_MAINTAINER "Hikaya developers <hikaya@localhost>"
    CACHE STRING "The Maintainer field of the Debian package: a distributor puts their own")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hikaya)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HIKAYA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# Depends is worked out from the binaries (dpkg-shlibdeps), so it lists exactly the SDL,
# SQLite, OpenSSL and curl libraries this build links, at the versions it was built against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# One package per component: a family installs the reader, a school's server the server.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL hikaya)
set(CPACK_DEBIAN_HIKAYA_PACKAGE_NAME hikaya)
# Each package's first line is its summary. CPack would put one summary for all
# (CPACK_PACKAGE_DESCRIPTION_SUMMARY) above each, so none is set.
set(CPACK_DEBIAN_HIKAYA_DESCRIPTION
    "bilingual Arabic/English picture-book reader for children
Children open illustrated books from a shelf and turn their pages with a page curl. Arabic books read right to left, English books left to right. Hikaya remembers the page reached and a star rating for every book, and its interface speaks English and Arabic.")
if(TARGET hikaya-server)  # not built without its libraries (see server/CMakeLists.txt)
  list(APPEND CPACK_COMPONENTS_ALL server)
  set(CPACK_DEBIAN_SERVER_PACKAGE_NAME hikaya-server)
  set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_SERVER_DESCRIPTION
      "self-hosted cloud for the Hikaya picture-book reader
Accounts, profile backups and star ratings for Hikaya readers, as an HTTP JSON service over PostgreSQL, so that a child's progress follows them from tablet to tablet. It keeps nothing on disk of its own; an example systemd service and its settings are in /usr/share/doc/hikaya-server/examples.")
  set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS postgresql)
endif()
include(CPack)
