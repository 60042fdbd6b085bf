# Install rules, and the Windows zip.
#
# On Linux, cmake --install puts the program into bin/ (also as the
# lowercase command nodemill), the manual page, compressed, into
# share/man/man1/, the copyright file, the changelog and the examples into
# share/doc/nodemill/, the configurations (nodemill.cfg, and fsxnet.cfg for
# a second network) into /etc/nodemill/ (PREFIX/etc/ under a prefix other
# than /usr) and the systemd units into lib/systemd/system/, or into
# NODEMILL_SYSTEMD_UNIT_DIR when set (DESTDIR is honoured throughout). The
# Debian package (debian/, built by dpkg-buildpackage) installs the same
# tree. For the Windows build, CPack makes a .zip whose one top folder
# Nodemill-VERSION holds the program and text files with CR LF line ends.
include(GNUInstallDirs)

set(NODEMILL_SYSTEMD_UNIT_DIR "" CACHE STRING
  "Absolute folder for the systemd units (default: PREFIX/lib/systemd/system)")

if(WIN32)
  # The .zip: one folder, Nodemill.exe at its top beside the configuration
  # and README.txt, so that unpacking it anywhere gives Nodemill-VERSION.
  set(NODEMILL_INSTALL_BINDIR Nodemill-${PROJECT_VERSION})
  set(NODEMILL_INSTALL_DOCDIR Nodemill-${PROJECT_VERSION})
else()
  set(NODEMILL_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(NODEMILL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/nodemill)
  set(NODEMILL_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(TARGETS Nodemill RUNTIME DESTINATION ${NODEMILL_INSTALL_BINDIR})
# The runnable example: a small made-up nodelist and two configurations,
# the usual node lines and the binkp host mode. The nodelists carry CR LF
# line ends of their own.
set(NODEMILL_EXAMPLE_CONFIGS
  ${PROJECT_SOURCE_DIR}/examples/run/nodemill.cfg
  ${PROJECT_SOURCE_DIR}/examples/run/nodemill-binkp.cfg)
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/run/NODELIST.038
  ${PROJECT_SOURCE_DIR}/examples/run/NODELIST.045
  DESTINATION ${NODEMILL_INSTALL_DOCDIR}/examples/run)

if(WIN32)
  # Every text file as Windows editors expect it, CR LF, made at build
  # time; the manual page as plain text (groff, package groff-base).
  find_program(NODEMILL_GROFF groff REQUIRED)
  set(windows_texts)
  function(nodemill_windows_text input output)
    set(extra)
    if(ARGN STREQUAL "MANUAL")
      set(extra -DGROFF=${NODEMILL_GROFF})
    endif()
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
              -DVERSION=${PROJECT_VERSION} ${extra}
              -P ${PROJECT_SOURCE_DIR}/cmake/text_file.cmake
      DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/text_file.cmake
      VERBATIM)
    set(windows_texts ${windows_texts} ${output} PARENT_SCOPE)
  endfunction()
  set(texts ${PROJECT_BINARY_DIR}/windows)
  file(MAKE_DIRECTORY ${texts}/examples/run)
  nodemill_windows_text(${PROJECT_SOURCE_DIR}/examples/windows/nodemill.cfg ${texts}/nodemill.cfg)
  nodemill_windows_text(${PROJECT_SOURCE_DIR}/examples/windows/README.txt ${texts}/README.txt)
  # With an extension that Windows opens as text.
  nodemill_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${texts}/LICENSE.txt)
  nodemill_windows_text(${PROJECT_SOURCE_DIR}/doc/Nodemill.1 ${texts}/Nodemill.txt MANUAL)
  foreach(config IN LISTS NODEMILL_EXAMPLE_CONFIGS)
    get_filename_component(name ${config} NAME)
    nodemill_windows_text(${config} ${texts}/examples/run/${name})
  endforeach()
  add_custom_target(nodemill_windows_texts ALL DEPENDS ${windows_texts})
  install(FILES ${texts}/nodemill.cfg ${texts}/README.txt ${texts}/LICENSE.txt
    ${texts}/Nodemill.txt DESTINATION ${NODEMILL_INSTALL_DOCDIR})
  install(FILES ${texts}/examples/run/nodemill.cfg ${texts}/examples/run/nodemill-binkp.cfg
    DESTINATION ${NODEMILL_INSTALL_DOCDIR}/examples/run)
else()
  install(FILES ${NODEMILL_EXAMPLE_CONFIGS} DESTINATION ${NODEMILL_INSTALL_DOCDIR}/examples/run)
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
  nodemill_gzip(${PROJECT_SOURCE_DIR}/debian/changelog ${NODEMILL_CHANGELOG_GZ})
  add_custom_target(nodemill_compressed_docs ALL
    DEPENDS ${NODEMILL_MAN_PAGE_GZ} ${NODEMILL_CHANGELOG_GZ})
  install(FILES ${NODEMILL_MAN_PAGE_GZ} DESTINATION ${NODEMILL_INSTALL_MANDIR})
  install(FILES
    ${PROJECT_SOURCE_DIR}/debian/copyright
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

  # The configurations and the systemd units, placed at install time.
  set(system ${PROJECT_SOURCE_DIR}/examples/system)
  install(CODE "set(NODEMILL_SYSTEM_CONFIGS [[${system}/nodemill.cfg;${system}/fsxnet.cfg]])
    set(NODEMILL_UNITS [[${system}/nodemill.service;${system}/nodemill.timer;${system}/nodemill@.service;${system}/nodemill@.timer]])
    set(NODEMILL_UNIT_DIR [[${NODEMILL_SYSTEMD_UNIT_DIR}]])
    set(NODEMILL_BINDIR [[${NODEMILL_INSTALL_BINDIR}]])")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_system_files.cmake)
endif()

# The Windows zip. The Debian package is not CPack's: debian/ builds it.
if(WIN32)
  set(CPACK_PACKAGE_NAME nodemill)
  set(CPACK_PACKAGE_VENDOR "Nodemill developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "binkd node lines from the newest FidoNet nodelist")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME nodemill-${PROJECT_VERSION}-win32)
  # The top folder is the install tree's own Nodemill-VERSION.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
endif()
