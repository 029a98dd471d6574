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

# Linux: Allegro under X. The layer's files by job (display, window, input,
# gamepad, system, folders) and the platform's own (x11, posix, the
# kernel's joystick device); gfx/variant.cpp comes beside them, once for
# each variant.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALLEGRO REQUIRED IMPORTED_TARGET allegro)
# The layer sets Xlib's handler for a lost display, asks the X server
# itself which keys it holds, reads the desktop's work area and asks for
# full screen.
find_package(X11 REQUIRED)

set(DOTWICK_FILES_SOURCES gfx/places_posix.cpp gfx/open_posix.cpp)
set(DOTWICK_GFX_SOURCES
  gfx/display.cpp gfx/window.cpp gfx/input.cpp gfx/gamepad.cpp gfx/system.cpp
  gfx/x11.cpp gfx/posix.cpp gfx/folders_posix.cpp)
set(DOTWICK_GFX_LIBS PkgConfig::ALLEGRO X11::X11)
set(DOTWICK_PAD_SOURCES gfx/pad.cpp gfx/pad_device.cpp)
set(DOTWICK_PLATFORM_PARTS cmake/desktop.cmake cmake/linux.cmake)
