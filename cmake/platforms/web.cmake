# The graphics layer in a web page (Emscripten): one file over the page's
# canvas and keys, with the key table and the gamepad mapping the desktop
# uses, and the page's storage for what a player keeps.
set(DOTWICK_GFX_SOURCES gfx/gfx_web.cpp gfx/keys.cpp gfx/pad.cpp gfx/places_web.cpp)
