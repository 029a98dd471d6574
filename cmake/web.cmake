# The browser build, configured with Emscripten's tool chain
# (emcmake cmake -S . -B build-web; tools/web.sh does it): the windowed game
# over gfx/gfx_web.cpp as dotwick.js and dotwick.wasm, the page beside them,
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

# main.cpp includes <allegro.h> for its entry marker only; on the web there
# is no library and the marker stands for nothing.
set(DOTWICK_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(WRITE ${DOTWICK_WEB_INCLUDE}/allegro.h
  "// The entry marker of main.cpp: the web build has no Allegro.\n#pragma once\n#define END_OF_MAIN()\n")

# A program over the web layer, as NAME.js and NAME.wasm, that the page
# starts with the factory EXPORT_NAME. ASYNCIFY lets gfx_delay sleep inside
# the program's loops; MODULARIZE lets a page start it again after a quit, in
# a fresh instance.
function(dotwick_web_program name export_name)
  add_executable(${name} ${ARGN} gfx/gfx_web.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${DOTWICK_WEB_INCLUDE})
  set_target_properties(${name} PROPERTIES SUFFIX .js)
  if(DOTWICK_NODE_ENV)
    set_target_properties(${name} PROPERTIES CXX_LINKER_LAUNCHER "${DOTWICK_NODE_ENV}")
  endif()
  target_link_options(${name} PRIVATE
    -sASYNCIFY -sEXIT_RUNTIME=1 -sMODULARIZE=1 -sEXPORT_NAME=${export_name}
    -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS)
endfunction()

# The whole game: main and the random draws beside the game's libraries.
dotwick_web_program(dotwick createDotwick game/main.cpp game/random.cpp)
target_link_libraries(dotwick PRIVATE dotwick_game)

# The page, and the shipped maps it hands the program.
foreach(page_file index.html page.js demo.js)
  configure_file(web/${page_file} ${CMAKE_BINARY_DIR}/${page_file} COPYONLY)
endforeach()
foreach(map_file map00.txt map01.txt map02.txt)
  configure_file(data/${map_file} ${CMAKE_BINARY_DIR}/maps/${map_file} COPYONLY)
endforeach()

# The page in headless Chromium, one CTest entry a group of tests/web/test_web.py,
# as run_web.py --list names them. The attract and probe cases compare with the
# Linux build's image_dump and gfx_probe.
enable_testing()
find_program(DOTWICK_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(DOTWICK_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH
  "The Linux build tree (with its tests) whose image_dump and gfx_probe the web cases use")
execute_process(
  COMMAND ${DOTWICK_PYTHON3} -B ${CMAKE_SOURCE_DIR}/tests/web/run_web.py --list
  OUTPUT_VARIABLE DOTWICK_WEB_CASES RESULT_VARIABLE listed ERROR_VARIABLE list_error)
string(REGEX REPLACE "\n$" "" DOTWICK_WEB_CASES "${DOTWICK_WEB_CASES}")
string(REPLACE "\n" ";" DOTWICK_WEB_CASES "${DOTWICK_WEB_CASES}")
if(NOT listed EQUAL 0 OR NOT DOTWICK_WEB_CASES)
  message(FATAL_ERROR "tests/web/run_web.py --list named no web case: ${list_error}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/web/test_web.py ${CMAKE_SOURCE_DIR}/tests/web/test_demo.py
  ${CMAKE_SOURCE_DIR}/tests/web/run_web.py)
foreach(case ${DOTWICK_WEB_CASES})
  add_test(NAME web_${case}
    COMMAND ${DOTWICK_PYTHON3} -B ${CMAKE_SOURCE_DIR}/tests/web/run_web.py
      --web ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/web-out
      --image-dump ${DOTWICK_LINUX_BUILD}/tests/e2e/image_dump ${case})
  set_tests_properties(web_${case} PROPERTIES LABELS web TIMEOUT 600)
endforeach()

# The layer's calls that the game never makes (tests/e2e/gfx_probe.cpp, as
# on Linux), over the web layer, for the web cases.
dotwick_web_program(gfx_probe createGfxProbe tests/e2e/gfx_probe.cpp)
set_target_properties(gfx_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)
