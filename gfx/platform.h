// Inside the desktop graphics layer: what each platform gives it, from
// x11.cpp and posix.cpp on Linux, from win32.cpp on Windows.
#pragma once

#include "gfx/layer.h"

// Before allegro_init: what the library reads when it opens its window
// (the icon and class under X) and the handlers it must find in place (a
// lost X display, exhausted memory on Windows).
void prepare_library();

// Once the mode is set: what the screen's mode leaves to clean up.
void screen_mode_set();

// Opens /dev/null on any of descriptors 0 to 2 that is closed (POSIX).
void fill_standard_descriptors();

// SIGINT, SIGTERM and (where there is one) SIGHUP ask for a quit; a second
// one ends the program at once.
void catch_quit_signals();

// The desktop's work area (x, y, width, height); 0 when none is known.
int read_work_area(int *x, int *y, int *width, int *height);

// Asks for the program's window to cover the whole screen, frameless;
// before the mode is set.
void ask_full_screen();

// Once the full-screen mode is set: the window moved over the whole desktop.
void cover_desktop(int width, int height);

// Stops the library's own key repeats where they cost a thread's wake-ups.
void stop_key_repeats();

// Releases each key the library holds down that the keyboard no longer
// gives the game.
void release_lost_keys();

// Non-zero while the window system itself holds a pause key down, whichever
// window has the focus; 0 where it cannot be asked.
int pause_key_down_anywhere();

// Shows a notice where the program has no console to show it; or nothing.
void show_notice_box(const char *text, int is_error);

// Shows the fatal error's message where the program has no console; or nothing.
void show_fatal_box(const char *message);
