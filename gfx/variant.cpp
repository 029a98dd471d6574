// The two variants of the desktop layer: the console variant (built with
// DOTWICK_CONSOLE) opens a 640 x 480 display of any kind and shows the game
// window under a title bar; the windowed variant opens a 600 x 400 window
// that the game window fills.
#include "gfx/layer.h"

#ifdef DOTWICK_CONSOLE
const Variant BUILD_VARIANT = {
    1, GFX_AUTODETECT, 640, 480, "Console variant: 640 x 480 display, titled game window",
    "dotwick_con",  // StartupWMClass in data/dotwick_con.desktop
};
#else
const Variant BUILD_VARIANT = {
    0, GFX_AUTODETECT_WINDOWED, 600, 400, "Windowed variant: 600 x 400 display filled by the game window",
    "dotwick",  // StartupWMClass in data/dotwick.desktop
};
#endif
