# Installing: the programs behind small launchers, the maps, desktop entries,
# the icon and the manual page, in the usual places under the prefix.
include(GNUInstallDirs)

set(DOTWICK_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/dotwick)
set(DOTWICK_MAP_DIR ${CMAKE_INSTALL_DATADIR}/dotwick)

# The launchers reach the programs and maps by paths relative to bin/, so
# they do not depend on where the tree ends up.
file(RELATIVE_PATH DOTWICK_BIN_TO_PROGRAMS
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/dotwick)
file(RELATIVE_PATH DOTWICK_BIN_TO_MAPS
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/dotwick)

install(TARGETS dotwick dotwick_con RUNTIME DESTINATION ${DOTWICK_PROGRAM_DIR})
# The map checker takes file names, so it runs from anywhere as it is.
if(TARGET dotwick_mapcheck)
  install(TARGETS dotwick_mapcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

foreach(program dotwick dotwick_con)
  set(DOTWICK_PROGRAM ${program})
  configure_file(tools/dotwick-launcher.sh.in
    ${CMAKE_BINARY_DIR}/launchers/${program} @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/launchers/${program}
    DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/${program}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endforeach()

install(FILES data/map00.txt data/map01.txt data/map02.txt
  DESTINATION ${DOTWICK_MAP_DIR})
install(FILES gfx/dotwick.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)

# One page serves both programs; the console build's name points at it.
file(WRITE ${CMAKE_BINARY_DIR}/man/dotwick_con.6 ".so man6/dotwick.6\n")
install(FILES data/dotwick.6 ${CMAKE_BINARY_DIR}/man/dotwick_con.6
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
