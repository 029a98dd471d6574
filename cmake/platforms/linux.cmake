# The graphics layer on Linux: Allegro under X. The layer's files by job
# (display, window, input, gamepad, system) and the platform's own (x11,
# posix, the kernel's joystick device); gfx/variant.cpp comes beside them,
# once for each variant.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALLEGRO REQUIRED IMPORTED_TARGET allegro)
# The layer sets Xlib's handler for a lost display, asks the X server
# itself which keys it holds, reads the desktop's work area and asks for
# full screen.
find_package(X11 REQUIRED)

set(DOTWICK_GFX_SOURCES
  gfx/display.cpp gfx/window.cpp gfx/input.cpp gfx/gamepad.cpp gfx/system.cpp
  gfx/x11.cpp gfx/posix.cpp gfx/places_posix.cpp)
set(DOTWICK_PAD_SOURCES gfx/pad.cpp gfx/pad_device.cpp)
set(DOTWICK_GFX_LIBS PkgConfig::ALLEGRO X11::X11)
