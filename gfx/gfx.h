// The graphics and input layer: display, titled windows, pixels, pacing,
// screenshots, fatal errors, and the keyboard and outside quit requests (the
// window's close button, SIGINT, SIGTERM) as action codes.
#pragma once

struct BITMAP;  // a window: a sub-bitmap of the library's screen

// What read_action reports for the keys held at the moment of the call.
enum Action : int {
    ACTION_NONE = 0,
    ACTION_LEFT = 1,
    ACTION_RIGHT = 2,
    ACTION_UP = 3,
    ACTION_DOWN = 4,
    ACTION_QUIT = 5,
    ACTION_END_GAME = 50,
    ACTION_NEXT_LEVEL = 51,
    ACTION_EXTRA_LIFE = 52,
};

// Prints the banners, opens the display, timer and keyboard, and starts
// taking quit requests; any failure is fatal.
int gfx_init();

// Closes the library, printing "Closing GFX...done".
void gfx_exit();

// After the shutdown: if a signal asked for the quit, ends the process by
// that signal, as whoever sent it expects; otherwise returns.
void gfx_reraise_signal();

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

// Flushes standard output, then sleeps for ms milliseconds, or less once a
// quit has been asked for from outside.
void gfx_delay(int ms);

// Saves the window as name + ".bmp"; returns 0 on success.
int save_window(BITMAP *window, const char *name);

// Reports message on both output streams and ends the process with status 1.
[[noreturn]] void fatal(const char *message);

// The action code of the keys held now, 0 when none of the mapped keys is;
// ACTION_QUIT whatever is held once a quit has been asked for from outside.
int read_action();
