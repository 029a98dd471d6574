# The graphics layer in a web page (Emscripten): one file over the page's
# canvas and keys, with the key table the desktop uses.
set(DOTWICK_GFX_SOURCES gfx/gfx_web.cpp gfx/keys.cpp gfx/places_web.cpp)
