// The null graphics layer's one addition to the face: what it was sent.
#pragma once

#include "gfx/gfx.h"

// How many pixels window_pixel has been sent into a window so far.
long null_pixels_sent();
