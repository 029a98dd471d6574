// Inside the graphics layer: where a zoomed display is shown. gfx_init sets
// it up from the display options; a benchmark points it at memory bitmaps.
#pragma once

#include <allegro.h>

// From now on windows made on picture (a bitmap of the display's size) show
// every pixel drawn also on target, as a zoom x zoom block, with the
// picture's top-left corner at (left, top) of target.
void show_zoomed(BITMAP *picture, BITMAP *target, int zoom, int left, int top);
