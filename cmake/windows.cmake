# The Windows build, cross-compiled with cmake/mingw-w64.cmake: both programs
# linked statically against an Allegro built for Windows (tools/windows.sh
# builds it and passes its prefix), the players' zip, and the tests that run
# the programs under Wine.
message(STATUS "Windows build: the two programs and their zip; "
  "the unit tests, the map checker and the benchmarks are built on Linux only")

set(DOTWICK_ALLEGRO_PREFIX "" CACHE PATH
  "Where Allegro for Windows is installed (include/allegro.h, lib/liballeg.a)")
if(NOT EXISTS "${DOTWICK_ALLEGRO_PREFIX}/lib/liballeg.a"
    OR NOT EXISTS "${DOTWICK_ALLEGRO_PREFIX}/include/allegro.h")
  message(FATAL_ERROR "No static Allegro for Windows under DOTWICK_ALLEGRO_PREFIX="
    "'${DOTWICK_ALLEGRO_PREFIX}': build it with tools/windows.sh")
endif()

# The same name the Linux build gets from pkg-config, so both link alike.
add_library(PkgConfig::ALLEGRO INTERFACE IMPORTED)
set_target_properties(PkgConfig::ALLEGRO PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${DOTWICK_ALLEGRO_PREFIX}/include"
  INTERFACE_COMPILE_DEFINITIONS ALLEGRO_STATICLINK
  INTERFACE_LINK_LIBRARIES
    "${DOTWICK_ALLEGRO_PREFIX}/lib/liballeg.a;gdi32;winmm;ole32;dxguid;dinput;ddraw;dsound")

# Each program carries the version record and the icon; the windowed one
# opens no console. Nothing but Windows' own DLLs beside the programs.
set(DOTWICK_ICON_FILE ${CMAKE_SOURCE_DIR}/gfx/dotwick.ico)
configure_file(gfx/dotwick.rc.in ${CMAKE_BINARY_DIR}/dotwick.rc @ONLY)
list(APPEND DOTWICK_PROGRAM_SOURCES ${CMAKE_BINARY_DIR}/dotwick.rc)
foreach(program dotwick dotwick_con)
  target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/dotwick.rc)
  target_link_options(${program} PRIVATE -static)
endforeach()
set_target_properties(dotwick PROPERTIES WIN32_EXECUTABLE ON)

# The floor of the programs' processor share under Wine, for tests/e2e/pace.py;
# not in the zip.
add_executable(idle_pace bench/idle_pace.cpp)
target_link_libraries(idle_pace PRIVATE dotwick_gfx dotwick_rules)  # the layer uses util/memory on Windows
set_target_properties(idle_pace PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(idle_pace PRIVATE -static)

# Each program with an allocation failure injected at a chosen request
# (DOTWICK_FAIL_ALLOC=N), where the Linux build has it: tests/e2e/.
foreach(variant "" _con)
  add_executable(dotwick_failing_alloc${variant} ${DOTWICK_PROGRAM_SOURCES}
    tests/e2e/failing_alloc.cpp)
  target_link_libraries(dotwick_failing_alloc${variant} PRIVATE dotwick_game dotwick_gfx${variant})
  target_link_options(dotwick_failing_alloc${variant} PRIVATE -static)
  set_target_properties(dotwick_failing_alloc${variant} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)
endforeach()
set_target_properties(dotwick_failing_alloc PROPERTIES WIN32_EXECUTABLE ON)

# The players' zip: both programs, the maps beside them, a note on the keys
# and the options, and two command files that a double-click runs (the game
# zoomed to fit the desktop, or over the whole desktop), with CR LF line
# ends, in one folder. Command files rather than shortcuts: a shortcut holds
# the absolute path of its target, which the zip cannot know; a command file
# starts the program beside itself, wherever the folder was unpacked.
set(DOTWICK_ZIP_TEXTS keys.txt dotwick-zoom.cmd dotwick-fullscreen.cmd)
set(DOTWICK_ZIP_TEXT_FILES)
foreach(text ${DOTWICK_ZIP_TEXTS})
  file(READ ${CMAKE_SOURCE_DIR}/data/${text} DOTWICK_TEXT)
  string(REPLACE "\n" "\r\n" DOTWICK_TEXT "${DOTWICK_TEXT}")
  file(WRITE ${CMAKE_BINARY_DIR}/${text} "${DOTWICK_TEXT}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/${text})
  list(APPEND DOTWICK_ZIP_TEXT_FILES ${CMAKE_BINARY_DIR}/${text})
endforeach()

install(TARGETS dotwick dotwick_con RUNTIME DESTINATION .)
install(FILES ${DOTWICK_MAP_FILES} ${DOTWICK_ZIP_TEXT_FILES}
  DESTINATION .)
# The zip's programs are stripped (about half the size); the build's keep
# their symbols and debugging sections, at the same addresses, for debugging.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dotwick)
set(CPACK_PACKAGE_FILE_NAME dotwick-${DOTWICK_VERSION}-windows)  # 1.00, as the programs say
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# CPack runs under SOURCE_DATE_EPOCH (its strip stamps the programs with
# it), then writes the zip again with its members in name order, each dated
# SOURCE_DATE_EPOCH (cmake/zip-sorted.cmake).
set(CPACK_DOTWICK_SOURCE_DATE_EPOCH ${DOTWICK_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/zip-sorted.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/zip-sorted.cmake)
include(CPack)

# The programs under Wine on Xvfb: /usr/bin/python3 runs the rig, wine64 the
# programs. Every tests/e2e/test_windows*.py registers itself, one entry a
# group of cases (tests/e2e/cases.cmake); each group has a Wine prefix of its
# own (and so its own wineserver), copied from a template prefix that the
# fixture entry e2e_windows_wine_template makes once, so groups run side by
# side. The attract case composes its pictures from the images that this
# build's image_dump.exe prints under Wine.
enable_testing()
add_executable(image_dump tests/e2e/image_dump.cpp)
target_link_libraries(image_dump PRIVATE dotwick_game)
target_link_options(image_dump PRIVATE -static)

set(DOTWICK_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/e2e-rig.json CONTENT "{
  \"tree\": \"windows\",
  \"build\": \"${CMAKE_BINARY_DIR}\",
  \"source\": \"${CMAKE_SOURCE_DIR}\",
  \"out\": \"${CMAKE_BINARY_DIR}/e2e-out\",
  \"dotwick\": \"$<TARGET_FILE:dotwick>\",
  \"dotwick_con\": \"$<TARGET_FILE:dotwick_con>\",
  \"image_dump\": \"$<TARGET_FILE:image_dump>\",
  \"wine_template\": \"${DOTWICK_WINE_DIR}/template\",
  \"sanitized\": false,
  \"maps\": ${DOTWICK_MAP_NAMES_JSON}
}
")

include(${CMAKE_SOURCE_DIR}/tests/e2e/cases.cmake)
file(GLOB DOTWICK_WINDOWS_CASES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/tests/e2e
  ${CMAKE_SOURCE_DIR}/tests/e2e/test_windows*.py)
dotwick_e2e_cases(LABELS e2e windows FILES ${DOTWICK_WINDOWS_CASES}
  GROUP_ARGS --wine-prefix=${DOTWICK_WINE_DIR}/@GROUP@
  TESTS_VAR DOTWICK_WINDOWS_TESTS)
add_test(NAME e2e_windows_wine_template
  COMMAND ${DOTWICK_PYTHON3} -B -m rig.wine ${DOTWICK_WINE_DIR}/template
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
set_tests_properties(e2e_windows_wine_template PROPERTIES
  LABELS "e2e;windows" TIMEOUT 300 FIXTURES_SETUP dotwick_wine_template)
set_tests_properties(${DOTWICK_WINDOWS_TESTS} PROPERTIES FIXTURES_REQUIRED dotwick_wine_template)

# Two clones of the tree at other paths, built by the windows preset over
# this Allegro with nothing set by hand, must give byte-identical programs
# and zip (label repro).
find_program(DOTWICK_GIT git REQUIRED)
add_test(NAME repro_windows_zip
  COMMAND ${DOTWICK_PYTHON3} -B ${CMAKE_SOURCE_DIR}/tests/repro/two_builds.py
    --source ${CMAKE_SOURCE_DIR} --work ${CMAKE_BINARY_DIR}/repro --tree windows
    --allegro ${DOTWICK_ALLEGRO_PREFIX})
set_tests_properties(repro_windows_zip PROPERTIES LABELS "windows;repro" TIMEOUT 1200 PROCESSORS 4)
