# The platform contract. Each cmake/platforms/NAME.cmake, NAME being the
# system CMake builds for in lower case (CMAKE_SYSTEM_NAME), finds what its
# layer needs and sets, with paths from the top of the tree:
#   DOTWICK_FILES_SOURCES   the calls on a player's files (gfx/places.h but
#                           its folders); the rules link them to read maps
#   DOTWICK_GFX_SOURCES     the rest of the graphics layer's face
#   DOTWICK_GFX_LIBS        the libraries the layer links
#   DOTWICK_PAD_SOURCES     the gamepad's mapping and device (a desktop
#                           layer's, cmake/desktop.cmake; empty elsewhere)
#   DOTWICK_PLATFORM_PARTS  the cmake files that build the layer, the
#                           programs, packages and tests, in order, once the
#                           game's libraries stand

# Windows: Allegro over Win32, as a static library (PkgConfig::ALLEGRO, made
# by cmake/windows.cmake). The layer's files by job and the platform's own
# (win32); the library's pad has no device of its own. gfx/variant.cpp
# comes beside them, once for each variant.
set(DOTWICK_FILES_SOURCES gfx/places_win32.cpp)
set(DOTWICK_GFX_SOURCES
  gfx/display.cpp gfx/window.cpp gfx/input.cpp gfx/gamepad.cpp gfx/system.cpp
  gfx/win32.cpp gfx/folders_win32.cpp)
# The layer's message boxes use util/memory's exhaustion notice.
set(DOTWICK_GFX_LIBS PkgConfig::ALLEGRO dotwick_rules)
set(DOTWICK_PAD_SOURCES gfx/pad.cpp gfx/pad_device_none.cpp)
set(DOTWICK_PLATFORM_PARTS cmake/desktop.cmake cmake/windows.cmake)
