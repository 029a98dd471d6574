// The graphics layer's display: how it is shown, the game's titled windows,
// their pixels and lines, screenshots and the paused sign. Each layer
// implements it: the desktop's display.cpp and window.cpp, gfx_web.cpp,
// gfx_null.cpp.
#pragma once

#include <cstdint>

struct BITMAP;  // a window: a sub-bitmap of the library's screen

// The zoom of DisplayOptions: ZOOM_AUTO picks the largest that fits the desktop.
enum Zoom : std::int32_t {
    ZOOM_AUTO = 0,
    ZOOM_MAX = 8,
};

// How the display is shown; the command line chooses.
struct DisplayOptions {
    std::int32_t zoom;        // 1 to ZOOM_MAX, or ZOOM_AUTO
    std::int32_t fullscreen;  // non-zero: the whole desktop, the display centred on black
    std::int32_t autopause;   // non-zero: losing the keyboard focus pauses play
};

// Takes the display options for gfx_init; without a call: zoom 1, a
// window, no automatic pause.
void gfx_set_options(const DisplayOptions *options);

// Text the windowed program adds after its window's title (the console
// program's title line stays as it is); "" for none. Takes effect at new_window.
void gfx_set_title_note(const char *note);

// Makes a black titled window at (x, y), or null when it cannot be placed.
BITMAP *new_window(const char *title, int width, int height, int x, int y);

// Frees a window; null is ignored.
void destroy_window(BITMAP *window);

// Sets one pixel white (on non-zero) or black; a null window is ignored.
void window_pixel(BITMAP *window, int x, int y, int on);

// Holds the window's surface for a run of window_pixel calls, so that the
// library locks it and sends it on once, not once a pixel; release_window
// lets it go and shows what was drawn. A null window is ignored by both.
void hold_window(BITMAP *window);
void release_window(BITMAP *window);

// Clears the window to black; a null window is ignored.
void clear_window(BITMAP *window);

// Draws a white or black line; the window must not be null.
void window_line(BITMAP *window, int x1, int y1, int x2, int y2, int on);

// Saves the window as name + ".bmp"; returns 0 on success.
int save_window(BITMAP *window, const char *name);

// Shows that play is paused: a sign over the middle of the window and, in
// the windowed program, " (paused)" after its title; with paused 0, takes
// both away, putting back what lay under the sign. A null window gets no sign.
void show_paused(BITMAP *window, int paused);
