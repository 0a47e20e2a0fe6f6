# Runs at install time (install(SCRIPT)): writes zwilscan.pc with the prefix the files are
# installed under now (the configured one, the one given to `cmake --install --prefix`, or /usr
# when CPack builds the Debian package) and installs it. Expects ZWIL_PC_TEMPLATE, ZWIL_PC_WORK_DIR
# (where the filled-in file is written) and ZWIL_PC_DESTINATION (relative to the prefix, or
# absolute).
set(ZWIL_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# One file for each destination, so that installs into different places can run side by side.
string(MD5 zwil_pc_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(zwil_pc_file "${ZWIL_PC_WORK_DIR}/${zwil_pc_key}/zwilscan.pc")
configure_file("${ZWIL_PC_TEMPLATE}" "${zwil_pc_file}" @ONLY)
if(IS_ABSOLUTE "${ZWIL_PC_DESTINATION}")
  set(zwil_pc_destination "${ZWIL_PC_DESTINATION}")
else()
  set(zwil_pc_destination "${CMAKE_INSTALL_PREFIX}/${ZWIL_PC_DESTINATION}")
endif()
file(INSTALL DESTINATION "${zwil_pc_destination}" TYPE FILE FILES "${zwil_pc_file}")
