# Runs at install time (see src/gui.cmake): writes the desktop entry with
# Exec naming the installed program by its full path, since the install's
# bin folder (~/.local/bin, say) is often not on the session's PATH. The
# prefix is the one in force now, which `cmake --install --prefix` and the
# package builder may set.
# Expects TEMPLATE (the entry with @TESSARO_EXEC@ and @TESSARO_APP_ID@ in it),
# APP_ID, BINDIR, DATADIR and WORK (a build folder to write the entry in).
if(IS_ABSOLUTE "${BINDIR}")
  set(exec "${BINDIR}/tessaro")
else()
  set(exec "${CMAKE_INSTALL_PREFIX}/${BINDIR}/tessaro")
endif()

# Exec's own rules: a path with reserved characters goes in double quotes,
# inside which ", `, $ and \ take a backslash; a percent sign is doubled.
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
# And every backslash is written twice in the file.
string(REPLACE "\\" "\\\\" exec "${exec}")

file(READ "${TEMPLATE}" entry)
string(REPLACE "@TESSARO_EXEC@" "${exec}" entry "${entry}")
string(REPLACE "@TESSARO_APP_ID@" "${APP_ID}" entry "${entry}")
file(WRITE "${WORK}/${APP_ID}.desktop" "${entry}")
if(IS_ABSOLUTE "${DATADIR}")
  set(applications "${DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${DATADIR}/applications")
endif()
file(INSTALL "${WORK}/${APP_ID}.desktop" DESTINATION "${applications}")
