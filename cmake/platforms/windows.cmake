# The graphics layer on Windows: Allegro over Win32, as a static library
# (PkgConfig::ALLEGRO, made by cmake/windows.cmake). The layer's files by job
# and the platform's own (win32); the library's pad has no device of its own.
# gfx/variant.cpp comes beside them, once for each variant.
set(DOTWICK_GFX_SOURCES
  gfx/display.cpp gfx/window.cpp gfx/input.cpp gfx/gamepad.cpp gfx/system.cpp
  gfx/win32.cpp gfx/places_win32.cpp)
set(DOTWICK_PAD_SOURCES gfx/pad.cpp gfx/pad_device_none.cpp)
# The layer's message boxes use util/memory's exhaustion notice.
set(DOTWICK_GFX_LIBS PkgConfig::ALLEGRO dotwick_rules)
