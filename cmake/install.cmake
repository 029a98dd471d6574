# Installing: the programs behind small launchers, the maps, desktop entries,
# icons, AppStream metadata and manual pages, in the usual places under the
# prefix. Every folder follows GNUInstallDirs, so a packager can choose a
# games layout, for example:
#   -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_LIBEXECDIR=lib/games
#   -DDOTWICK_MAP_DIR=share/games/dotwick
include(GNUInstallDirs)

set(DOTWICK_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/dotwick CACHE STRING
  "Folder of the real programs that the launchers start (under the prefix unless absolute)")
set(DOTWICK_MAP_DIR ${CMAKE_INSTALL_DATADIR}/dotwick CACHE STRING
  "Folder of the maps, where the launchers start the programs (under the prefix unless absolute)")

# The same folder as a full path.
function(dotwick_full_path out dir)
  if(IS_ABSOLUTE ${dir})
    set(${out} ${dir} PARENT_SCOPE)
  else()
    set(${out} ${CMAKE_INSTALL_PREFIX}/${dir} PARENT_SCOPE)
  endif()
endfunction()
dotwick_full_path(DOTWICK_FULL_PROGRAM_DIR ${DOTWICK_PROGRAM_DIR})
dotwick_full_path(DOTWICK_FULL_MAP_DIR ${DOTWICK_MAP_DIR})

# The launchers reach the programs and maps by paths relative to their own
# folder, so they do not depend on where the tree ends up.
file(RELATIVE_PATH DOTWICK_BIN_TO_PROGRAMS ${CMAKE_INSTALL_FULL_BINDIR} ${DOTWICK_FULL_PROGRAM_DIR})
file(RELATIVE_PATH DOTWICK_BIN_TO_MAPS ${CMAKE_INSTALL_FULL_BINDIR} ${DOTWICK_FULL_MAP_DIR})

install(TARGETS dotwick dotwick_con RUNTIME DESTINATION ${DOTWICK_PROGRAM_DIR})
# The map checker takes file names, so it runs from anywhere as it is.
install(TARGETS dotwick_mapcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(program dotwick dotwick_con)
  set(DOTWICK_PROGRAM ${program})
  configure_file(cmake/dotwick-launcher.sh.in
    ${CMAKE_BINARY_DIR}/launchers/${program} @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/launchers/${program}
    DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/${program}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endforeach()

install(FILES ${DOTWICK_MAP_FILES}
  DESTINATION ${DOTWICK_MAP_DIR})
install(FILES gfx/dotwick.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)

# The icon theme's sizes, made from the one 32 x 32 picture by nearest
# neighbour. The Windows build carries its icon in its resources instead.
if(NOT WIN32)
  add_executable(dotwick_icon_png gfx/icon_png.cpp)
  target_include_directories(dotwick_icon_png PRIVATE ${CMAKE_SOURCE_DIR})
  set(DOTWICK_ICONS)
  foreach(size 32 48 64 128)
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/dotwick.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND dotwick_icon_png ${size} ${icon}
      DEPENDS dotwick_icon_png
      COMMENT "Making the ${size}x${size} icon")
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND DOTWICK_ICONS ${icon})
  endforeach()
  add_custom_target(dotwick_icons ALL DEPENDS ${DOTWICK_ICONS})
endif()

# AppStream metadata for software centres. The project has no public host
# yet: both the id and the screenshots' address stand under example.org, a
# domain reserved for examples, until it has one. The screenshots are the
# pictures in docs/, to be published at that address.
set(DOTWICK_APPSTREAM_ID org.example.dotwick)
set(DOTWICK_SCREENSHOT_URL https://example.org/dotwick/screenshots CACHE STRING
  "Web address where the screenshots of docs/ are published")
set(DOTWICK_METAINFO ${CMAKE_BINARY_DIR}/${DOTWICK_APPSTREAM_ID}.metainfo.xml)
configure_file(data/dotwick.metainfo.xml.in ${DOTWICK_METAINFO} @ONLY)
install(FILES ${DOTWICK_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# One page serves both programs; the console build's name is a link to it.
# Their headers carry the version and the release day. The game's page
# gets its options' and settings' entries from the option table at build
# time: dotwick_option_docs, linking the table, fills them in.
# The table's own library (dotwick_game) comes after it, and a layer after that.
add_library(dotwick_docs STATIC game/option_docs.cpp)
target_include_directories(dotwick_docs PUBLIC ${CMAKE_SOURCE_DIR})
add_executable(dotwick_option_docs tools/option_docs.cpp)
target_link_libraries(dotwick_option_docs PRIVATE dotwick_docs dotwick_game dotwick_gfx_null)
configure_file(data/dotwick_mapcheck.6.in ${CMAKE_BINARY_DIR}/man/dotwick_mapcheck.6 @ONLY)
configure_file(data/dotwick.6.in ${CMAKE_BINARY_DIR}/man/dotwick.6.in @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/dotwick.6
  COMMAND dotwick_option_docs manual ${CMAKE_BINARY_DIR}/man/dotwick.6.in ${CMAKE_BINARY_DIR}/man/dotwick.6
  DEPENDS dotwick_option_docs ${CMAKE_BINARY_DIR}/man/dotwick.6.in
  COMMENT "Making the manual page's options from the option table")
add_custom_target(dotwick_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/man/dotwick.6)
set(DOTWICK_MANUAL_PAGES ${CMAKE_BINARY_DIR}/man/dotwick.6 ${CMAKE_BINARY_DIR}/man/dotwick_mapcheck.6)
file(REMOVE ${CMAKE_BINARY_DIR}/man/dotwick_con.6)
file(CREATE_LINK dotwick.6 ${CMAKE_BINARY_DIR}/man/dotwick_con.6 SYMBOLIC)
install(FILES ${DOTWICK_MANUAL_PAGES} ${CMAKE_BINARY_DIR}/man/dotwick_con.6
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Uninstalling removes every file that the last install listed in
# install_manifest.txt, then the game's own folders if that left them empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND}
    -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    "-DOWN_DIRS=${DOTWICK_PROGRAM_DIR};${DOTWICK_MAP_DIR}"
    -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)
