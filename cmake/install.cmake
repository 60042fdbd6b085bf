# Install rules and packages.
#
# On Linux, cmake --install puts the program into bin/ (also as the
# lowercase command nodemill), the manual page, compressed, into
# share/man/man1/, the copyright file, the changelog and the examples into
# share/doc/nodemill/, the configuration into /etc/nodemill/ (PREFIX/etc/
# under a prefix other than /usr) and the systemd service and timer into
# lib/systemd/system/ (DESTDIR is honoured throughout). CPack makes a .deb
# from that tree, with the configuration as a conffile and Depends computed
# by dpkg-shlibdeps; for the Windows build a .zip with the program at its
# top.
include(GNUInstallDirs)

if(WIN32)
  # The .zip: Nodemill.exe at the top, next to its example configuration.
  set(NODEMILL_INSTALL_BINDIR .)
  set(NODEMILL_INSTALL_DOCDIR .)
  set(NODEMILL_INSTALL_MANDIR doc)
else()
  set(NODEMILL_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(NODEMILL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/nodemill)
  set(NODEMILL_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(TARGETS Nodemill RUNTIME DESTINATION ${NODEMILL_INSTALL_BINDIR})
# The runnable example: a small made-up nodelist and two configurations,
# the usual node lines and the binkp host mode.
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/run/nodemill.cfg
  ${PROJECT_SOURCE_DIR}/examples/run/nodemill-binkp.cfg
  ${PROJECT_SOURCE_DIR}/examples/run/NODELIST.038
  ${PROJECT_SOURCE_DIR}/examples/run/NODELIST.045
  DESTINATION ${NODEMILL_INSTALL_DOCDIR}/examples/run)

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/windows/nodemill.cfg
    DESTINATION ${NODEMILL_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/Nodemill.1 DESTINATION ${NODEMILL_INSTALL_MANDIR})
  # With an extension that Windows opens as text.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${NODEMILL_INSTALL_DOCDIR}
    RENAME LICENSE.txt)
else()
  # The manual page and the changelog compressed as Debian wants them, at
  # build time (gzip -9n: the same bytes from the same text).
  find_program(NODEMILL_GZIP gzip REQUIRED)
  function(nodemill_gzip input output)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DGZIP=${NODEMILL_GZIP} -DINPUT=${input} -DOUTPUT=${output}
              -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
      DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
      VERBATIM)
  endfunction()
  set(NODEMILL_MAN_PAGE_GZ ${PROJECT_BINARY_DIR}/Nodemill.1.gz)
  set(NODEMILL_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
  nodemill_gzip(${PROJECT_SOURCE_DIR}/doc/Nodemill.1 ${NODEMILL_MAN_PAGE_GZ})
  nodemill_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${NODEMILL_CHANGELOG_GZ})
  add_custom_target(nodemill_compressed_docs ALL
    DEPENDS ${NODEMILL_MAN_PAGE_GZ} ${NODEMILL_CHANGELOG_GZ})
  install(FILES ${NODEMILL_MAN_PAGE_GZ} DESTINATION ${NODEMILL_INSTALL_MANDIR})
  install(FILES
    ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
    ${NODEMILL_CHANGELOG_GZ}
    DESTINATION ${NODEMILL_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/examples/system/nodemill.cron
    DESTINATION ${NODEMILL_INSTALL_DOCDIR}/examples)

  # The command as Debian users type it, lowercase, and its manual page:
  # relative links, made here and installed as links. Not on Apple systems,
  # whose usual file systems ignore letter case: there the link would
  # replace the program.
  if(NOT APPLE)
    set(links ${PROJECT_BINARY_DIR}/links)
    file(MAKE_DIRECTORY ${links})
    file(CREATE_LINK Nodemill ${links}/nodemill SYMBOLIC)
    file(CREATE_LINK Nodemill.1.gz ${links}/nodemill.1.gz SYMBOLIC)
    install(FILES ${links}/nodemill DESTINATION ${NODEMILL_INSTALL_BINDIR})
    install(FILES ${links}/nodemill.1.gz DESTINATION ${NODEMILL_INSTALL_MANDIR})
  endif()

  # The configuration and the systemd units, placed at install time.
  install(CODE "set(NODEMILL_SYSTEM_CONFIG [[${PROJECT_SOURCE_DIR}/examples/system/nodemill.cfg]])
    set(NODEMILL_UNITS [[${PROJECT_SOURCE_DIR}/examples/system/nodemill.service;${PROJECT_SOURCE_DIR}/examples/system/nodemill.timer]])
    set(NODEMILL_BINDIR [[${NODEMILL_INSTALL_BINDIR}]])")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_system_files.cmake)
endif()

set(NODEMILL_MAINTAINER "Nodemill developers <maintainers@users.noreply.c-seed-83cd7535.example>" CACHE STRING
  "Maintainer named in the packages (Name <address>)")
# Build folders configured before keep the earlier default, an address at
# localhost that Debian's tools reject, in their cache: that one value is
# replaced, an address set by hand is not.
if(NODEMILL_MAINTAINER STREQUAL "Nodemill developers <nodemill@localhost>")
  set_property(CACHE NODEMILL_MAINTAINER PROPERTY VALUE "Nodemill developers <maintainers@users.noreply.c-seed-83cd7535.example>")
endif()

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
  # The configuration is a conffile, so an upgrade keeps the operator's
  # edits; the maintainer scripts only make a running systemd see the
  # units come and go. Control files get the modes Debian expects.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
