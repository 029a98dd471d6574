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

# A web page (Emscripten): one file over the page's canvas and keys, with
# the key table and the gamepad mapping the desktop uses, and the page's
# storage for what a player keeps (its folder and its file calls in one
# file); cmake/web.cmake builds the module and the page.
set(DOTWICK_FILES_SOURCES gfx/places_web.cpp gfx/open_posix.cpp)
set(DOTWICK_GFX_SOURCES gfx/gfx_web.cpp gfx/keys.cpp gfx/pad.cpp)
set(DOTWICK_GFX_LIBS)
set(DOTWICK_PAD_SOURCES)
set(DOTWICK_PLATFORM_PARTS cmake/web.cmake)
