// The graphics layer's entry marker, END_OF_MAIN(), written after main: on
// the desktop Allegro's (it wraps main where a platform needs it), on the
// web and over the null layer (DOTWICK_NULL_LAYER) an empty one. The file that defines main includes this, not the
// library's header.
#pragma once

#if defined(__EMSCRIPTEN__) || defined(DOTWICK_NULL_LAYER)
#define END_OF_MAIN()
#else
#include <allegro.h>
#endif
