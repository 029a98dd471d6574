// The frame benchmark's graphics layer: the whole gfx face, counting pixels.
#pragma once

#include "gfx/gfx.h"

// How many pixels window_pixel has been sent so far.
long counted_pixels();
