// The graphics layer's entry marker, END_OF_MAIN(), written after main: on
// the desktop Allegro's (it wraps main where a platform needs it), on the
// web an empty one. The file that defines main includes this, not the
// library's header.
#pragma once

#ifdef __EMSCRIPTEN__
#define END_OF_MAIN()
#else
#include <allegro.h>
#endif
