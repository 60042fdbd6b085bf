# Install rules and packages.
#
# cmake --install puts the program into bin/, the manual page into
# share/man/man1/ and the example configurations and scheduling examples
# into share/doc/nodemill/ (DESTDIR is honoured, as by every install()
# rule). CPack makes a .deb whose dependencies dpkg-shlibdeps computes from
# the program, and for the Windows build a .zip with the program at its top.
include(GNUInstallDirs)

if(WIN32)
  # The .zip: Nodemill.exe at the top, next to its example configuration.
  set(NODEMILL_INSTALL_BINDIR .)
  set(NODEMILL_INSTALL_DOCDIR .)
  set(NODEMILL_INSTALL_MANDIR doc)
  set(NODEMILL_SYSTEM_CONFIG ${PROJECT_SOURCE_DIR}/examples/windows/nodemill.cfg)
else()
  set(NODEMILL_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(NODEMILL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/nodemill)
  set(NODEMILL_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR}/man1)
  set(NODEMILL_SYSTEM_CONFIG ${PROJECT_SOURCE_DIR}/examples/system/nodemill.cfg)
endif()

install(TARGETS Nodemill RUNTIME DESTINATION ${NODEMILL_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/Nodemill.1 DESTINATION ${NODEMILL_INSTALL_MANDIR})
install(FILES ${NODEMILL_SYSTEM_CONFIG} DESTINATION ${NODEMILL_INSTALL_DOCDIR})
# The runnable example: a configuration and a small made-up nodelist.
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/run/nodemill.cfg
  ${PROJECT_SOURCE_DIR}/examples/run/NODELIST.038
  ${PROJECT_SOURCE_DIR}/examples/run/NODELIST.045
  DESTINATION ${NODEMILL_INSTALL_DOCDIR}/examples/run)
if(NOT WIN32)
  install(FILES
    ${PROJECT_SOURCE_DIR}/examples/system/nodemill.service
    ${PROJECT_SOURCE_DIR}/examples/system/nodemill.timer
    ${PROJECT_SOURCE_DIR}/examples/system/nodemill.cron
    DESTINATION ${NODEMILL_INSTALL_DOCDIR}/examples)
endif()

set(NODEMILL_MAINTAINER "Nodemill developers <nodemill@localhost>" CACHE STRING
  "Maintainer named in the packages (Name <address>)")

set(CPACK_PACKAGE_NAME nodemill)
set(CPACK_PACKAGE_VENDOR "Nodemill developers")
set(CPACK_PACKAGE_CONTACT "${NODEMILL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "binkd node lines from the newest FidoNet nodelist")
# Lines of at most 72 characters: the .deb keeps the line breaks.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Nodemill finds the newest dated copy of the FidoNet nodelist, scans it"
  "and writes a binkd node line for every node that publishes an Internet"
  "host (IBN and INA flags, or a host name as system name), into a file"
  "meant to be included into binkd's configuration. It can also write a"
  "routing file for the itrack netmail tracker, or list binkd's"
  "configuration with its secrets masked.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/__pycache__/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME nodemill-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NODEMILL_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends: computed by dpkg-shlibdeps (package dpkg-dev) from the
  # libraries the program really links.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS binkd)
endif()

include(CPack)
