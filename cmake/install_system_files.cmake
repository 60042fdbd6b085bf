# Part of cmake --install (and of cpack, which installs with the prefix
# /usr): the files whose place or content depends on the prefix given at
# install time rather than at configure time.
#
# - The configurations go into SYSCONFDIR/nodemill/, SYSCONFDIR being /etc
#   for the prefixes /usr and /, and PREFIX/etc otherwise. An existing one
#   is kept: it holds the operator's paths.
# - The systemd units go into NODEMILL_UNIT_DIR, or PREFIX/lib/systemd/system/
#   when that is empty. They name /usr/bin/Nodemill and /etc/nodemill/;
#   under another prefix those paths are changed to the installed ones.
#
# Set before it runs: NODEMILL_SYSTEM_CONFIGS (the configurations to
# install), NODEMILL_UNITS (the unit files), NODEMILL_UNIT_DIR (absolute, or
# empty), NODEMILL_BINDIR (the program's directory, relative to the prefix
# or absolute).
string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr" OR prefix STREQUAL "")
  set(sysconfdir /etc)
else()
  set(sysconfdir "${prefix}/etc")
endif()
if(IS_ABSOLUTE "${NODEMILL_BINDIR}")
  set(bindir "${NODEMILL_BINDIR}")
else()
  set(bindir "${prefix}/${NODEMILL_BINDIR}")
endif()

set(config_dir "${sysconfdir}/nodemill")
foreach(config IN LISTS NODEMILL_SYSTEM_CONFIGS)
  get_filename_component(config_name "${config}" NAME)
  if(EXISTS "$ENV{DESTDIR}${config_dir}/${config_name}")
    message(STATUS "Kept: $ENV{DESTDIR}${config_dir}/${config_name}")
  else()
    file(INSTALL "${config}" DESTINATION "${config_dir}")
  endif()
endforeach()

if(NODEMILL_UNIT_DIR)
  set(unit_dir "${NODEMILL_UNIT_DIR}")
else()
  set(unit_dir "${prefix}/lib/systemd/system")
endif()
foreach(unit IN LISTS NODEMILL_UNITS)
  file(INSTALL "${unit}" DESTINATION "${unit_dir}")
  if(NOT bindir STREQUAL "/usr/bin" OR NOT sysconfdir STREQUAL "/etc")
    get_filename_component(unit_name "${unit}" NAME)
    set(installed "$ENV{DESTDIR}${unit_dir}/${unit_name}")
    file(READ "${installed}" text)
    string(REPLACE "/usr/bin/Nodemill" "${bindir}/Nodemill" text "${text}")
    string(REPLACE "/etc/nodemill/" "${config_dir}/" text "${text}")
    file(WRITE "${installed}" "${text}")
  endif()
endforeach()
