# The browser build, configured with Emscripten's tool chain (the web preset:
# cmake --preset web; tools/web.sh builds on it): the windowed game
# over the web layer (cmake/platforms/emscripten.cmake) as dotwick.js and dotwick.wasm, the page beside them,
# the shipped maps in maps/, and the tests that drive the page in headless
# Chromium (label web).
message(STATUS "Web build: the page and its module; "
  "the unit tests, the map checker and the benchmarks are built on Linux only")

# Debian's Emscripten runs its JavaScript tools under the machine's node;
# a node from another packaging does not look in Debian's module folder.
set(DOTWICK_NODE_ENV "")
if(EXISTS /usr/share/nodejs/acorn)
  set(DOTWICK_NODE_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

# The module is optimised for size, across files: -Os with link-time
# optimisation, and emmalloc, the small allocator (never -Oz, which halves
# the frame speed). The game's libraries are compiled so too.
set(DOTWICK_WEB_OPTIMISE -Os -flto)
target_compile_options(dotwick_rules PRIVATE ${DOTWICK_WEB_OPTIMISE})
target_compile_options(dotwick_game PRIVATE ${DOTWICK_WEB_OPTIMISE})

# A program over the web layer, as NAME.js and NAME.wasm, that the page
# starts with the factory EXPORT_NAME. ASYNCIFY lets gfx_delay sleep inside
# the program's loops; MODULARIZE lets a page start it again after a quit, in
# a fresh instance. The game reaches its sleep by direct calls alone, so
# ASYNCIFY instruments no function only for its indirect calls
# (ASYNCIFY_IGNORE_INDIRECT): a sleep reached through a function pointer
# would unwind wrongly, which the checked module below (-sASSERTIONS) makes
# fail loudly.
function(dotwick_web_program name export_name)
  add_executable(${name} ${ARGN} ${DOTWICK_GFX_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES SUFFIX .js)
  if(DOTWICK_NODE_ENV)
    set_target_properties(${name} PROPERTIES CXX_LINKER_LAUNCHER "${DOTWICK_NODE_ENV}")
  endif()
  target_compile_options(${name} PRIVATE ${DOTWICK_WEB_OPTIMISE})
  target_link_options(${name} PRIVATE ${DOTWICK_WEB_OPTIMISE}
    -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sMALLOC=emmalloc
    -sEXIT_RUNTIME=1 -sMODULARIZE=1 -sEXPORT_NAME=${export_name}
    -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS)
endfunction()

# The whole game: main and the random draws beside the game's libraries,
# what the page keeps of a picked map and the bound of a picked demo; and for
# the editor page and maze links, the map checker's judgement and the link's
# form (web/maze_exports.cpp).
add_subdirectory(mapcheck)
set(DOTWICK_MODULE_SOURCES game/main.cpp game/random.cpp web/map_intake.cpp web/demo_intake.cpp
  web/maze_exports.cpp)
dotwick_web_program(dotwick createDotwick ${DOTWICK_MODULE_SOURCES})
target_link_libraries(dotwick PRIVATE dotwick_game dotwick_check_map dotwick_maze_link)

# The same module with Emscripten's assertions, for the page cases alone
# (checked/dotwick.js and .wasm): an unwind the size flags above got wrong
# fails there loudly instead of in silence.
if(BUILD_TESTING)
  dotwick_web_program(dotwick_checked createDotwick ${DOTWICK_MODULE_SOURCES})
  target_link_libraries(dotwick_checked PRIVATE dotwick_game dotwick_check_map dotwick_maze_link)
  target_link_options(dotwick_checked PRIVATE -sASSERTIONS=1)
  set_target_properties(dotwick_checked PROPERTIES OUTPUT_NAME dotwick
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/checked)
endif()

# The page, and the shipped maps it hands the program. DOTWICK_PAGE_FILES
# are the page's own files in web/; the service worker caches them with
# the module, the maps and the icons. page.js takes the map names.
set(DOTWICK_PAGE_FILES index.html page.js touch.js keep.js demo.js manifest.webmanifest board_client.js)
# The editor page and the maze links of both pages (web/editor.*, web/maze_link.js).
list(APPEND DOTWICK_PAGE_FILES editor.html editor.js maze_link.js)
# The board's page (served by dotwick_board, which it needs: not cached).
set(DOTWICK_BOARD_PAGE_FILES board.html board.js)
foreach(page_file ${DOTWICK_PAGE_FILES} ${DOTWICK_BOARD_PAGE_FILES})
  if(page_file STREQUAL page.js OR page_file STREQUAL editor.html)
    configure_file(web/${page_file} ${CMAKE_BINARY_DIR}/${page_file} @ONLY)
  else()
    configure_file(web/${page_file} ${CMAKE_BINARY_DIR}/${page_file} COPYONLY)
  endif()
endforeach()
foreach(map_file ${DOTWICK_MAP_NAMES})
  configure_file(data/${map_file} ${CMAKE_BINARY_DIR}/maps/${map_file} COPYONLY)
endforeach()

# The manifest's icons, made from the game's own icon by the same writer as
# the desktops' (gfx/icon_png.cpp), built here for node.
add_executable(dotwick_icon_png_node gfx/icon_png.cpp)
target_include_directories(dotwick_icon_png_node PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(dotwick_icon_png_node PROPERTIES SUFFIX .js)
if(DOTWICK_NODE_ENV)
  set_target_properties(dotwick_icon_png_node PROPERTIES CXX_LINKER_LAUNCHER "${DOTWICK_NODE_ENV}")
endif()
target_link_options(dotwick_icon_png_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sSINGLE_FILE=1)
find_program(DOTWICK_NODE NAMES node nodejs REQUIRED)
# Each is NAME SIZE [maskable]: the maskable one, for launchers that cut
# icons to a shape, holds the picture on black within the shape's safe circle.
set(DOTWICK_ICONS)
set(DOTWICK_ICON_NAMES)
foreach(made "icon-192 192" "icon-512 512" "icon-maskable-512 512 maskable")
  separate_arguments(made)
  list(POP_FRONT made name size)
  set(icon ${CMAKE_BINARY_DIR}/icons/${name}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${DOTWICK_NODE} $<TARGET_FILE:dotwick_icon_png_node> ${size} ${icon} ${made}
    DEPENDS dotwick_icon_png_node VERBATIM)
  list(APPEND DOTWICK_ICONS ${icon})
  list(APPEND DOTWICK_ICON_NAMES icons/${name}.png)
endforeach()

# The service worker, named after a hash of every file it caches, so that a
# new build replaces the cache of the one before (cmake/web_worker.cmake).
set(DOTWICK_CACHED_FILES ${DOTWICK_PAGE_FILES} dotwick.js dotwick.wasm)
list(TRANSFORM DOTWICK_PAGE_FILES PREPEND ${CMAKE_BINARY_DIR}/ OUTPUT_VARIABLE DOTWICK_PAGE_PATHS)
foreach(map_file ${DOTWICK_MAP_NAMES})
  list(APPEND DOTWICK_CACHED_FILES maps/${map_file})
endforeach()
list(APPEND DOTWICK_CACHED_FILES ${DOTWICK_ICON_NAMES})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js.in
    -DOUT=${CMAKE_BINARY_DIR}/sw.js -DROOT=${CMAKE_BINARY_DIR}
    "-DFILES=${DOTWICK_CACHED_FILES}" -P ${CMAKE_SOURCE_DIR}/cmake/web_worker.cmake
  DEPENDS dotwick ${DOTWICK_ICONS} ${CMAKE_SOURCE_DIR}/web/sw.js.in
    ${CMAKE_SOURCE_DIR}/cmake/web_worker.cmake
    ${DOTWICK_MAP_FILES}
    ${DOTWICK_PAGE_PATHS}
  VERBATIM)
add_custom_target(dotwick_page ALL DEPENDS ${CMAKE_BINARY_DIR}/sw.js ${DOTWICK_ICONS})

# The site: the page's files alone, with the board's page, in site/, the
# folder a server (dotwick_board --pages) serves whole; the rest of the
# build tree (its cache, the cases' output) is not served from there.
set(DOTWICK_SITE_FILES ${DOTWICK_CACHED_FILES} ${DOTWICK_BOARD_PAGE_FILES} sw.js)
set(DOTWICK_SITE_COPIES)
foreach(site_file ${DOTWICK_SITE_FILES})
  list(APPEND DOTWICK_SITE_COPIES COMMAND ${CMAKE_COMMAND} -E copy
    ${CMAKE_BINARY_DIR}/${site_file} ${CMAKE_BINARY_DIR}/site/${site_file})
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site/sw.js
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/site
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/site/maps ${CMAKE_BINARY_DIR}/site/icons
  ${DOTWICK_SITE_COPIES}
  DEPENDS ${CMAKE_BINARY_DIR}/sw.js ${CMAKE_BINARY_DIR}/board.html ${CMAKE_BINARY_DIR}/board.js
  VERBATIM)
add_custom_target(dotwick_site ALL DEPENDS ${CMAKE_BINARY_DIR}/site/sw.js)
# sw.js is made by dotwick_page's build alone: two targets making it at once
# would race.
add_dependencies(dotwick_site dotwick_page)

# The page in headless Chromium: every tests/web/test_*.py registers itself,
# one CTest entry a group of cases (tests/e2e/cases.cmake), run by pytest in
# tests/web on the settings written here. The attract and probe cases compare
# with the Linux build's image_dump and gfx_probe.
enable_testing()
set(DOTWICK_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH
  "The Linux build tree (with its tests) whose image_dump and gfx_probe the web cases use")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/e2e-rig.json CONTENT "{
  \"tree\": \"web\",
  \"build\": \"${CMAKE_BINARY_DIR}\",
  \"source\": \"${CMAKE_SOURCE_DIR}\",
  \"out\": \"${CMAKE_BINARY_DIR}/web-out\",
  \"image_dump\": \"${DOTWICK_LINUX_BUILD}/tests/e2e/image_dump\",
  \"linux_build\": \"${DOTWICK_LINUX_BUILD}\",
  \"sanitized\": false,
  \"maps\": ${DOTWICK_MAP_NAMES_JSON}
}
")
include(${CMAKE_SOURCE_DIR}/tests/e2e/cases.cmake)
file(GLOB DOTWICK_WEB_CASES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/tests/web
  ${CMAKE_SOURCE_DIR}/tests/web/test_*.py)
dotwick_e2e_cases(LABELS e2e web DIRECTORY ${CMAKE_SOURCE_DIR}/tests/web FILES ${DOTWICK_WEB_CASES})

# The layer's calls that the game never makes (tests/e2e/gfx_probe.cpp, as
# on Linux), over the web layer, for the web cases.
dotwick_web_program(gfx_probe createGfxProbe tests/e2e/gfx_probe.cpp)
set_target_properties(gfx_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)

# Two clones of the tree at other paths, built as tools/web.sh builds them
# with nothing set by hand, must give byte-identical page files (label repro).
find_program(DOTWICK_GIT git REQUIRED)
add_test(NAME repro_web_files
  COMMAND ${DOTWICK_PYTHON3} -B ${CMAKE_SOURCE_DIR}/tests/repro/two_builds.py
    --source ${CMAKE_SOURCE_DIR} --work ${CMAKE_BINARY_DIR}/repro --tree web)
set_tests_properties(repro_web_files PROPERTIES LABELS "web;repro" TIMEOUT 1200 PROCESSORS 4)
