// The graphics layer's system: opening and closing it, the program's name,
// notices before the display opens, pacing sleeps, fatal errors and outside
// quit requests (the window's close button, SIGINT, SIGTERM, SIGHUP). Each
// layer implements it: the desktop's display.cpp and system.cpp,
// gfx_web.cpp, gfx_null.cpp.
#pragma once

// Prints the banners, opens the display, timer and keyboard, and starts
// taking quit requests; any failure is fatal.
int gfx_init();

// Closes the library, printing "Closing GFX...done".
void gfx_exit();

// After the shutdown: if a signal asked for the quit, ends the process by
// that signal, as whoever sent it expects; otherwise returns.
void gfx_reraise_signal();

// The program's name: "dotwick", or "dotwick_con" for the console variant.
const char *program_name();

// Shows a text before the display is open: on standard output, or on
// standard error when is_error is non-zero.
void show_notice(const char *text, int is_error);

// Flushes standard output, then sleeps for ms milliseconds, or less once a
// quit has been asked for from outside.
void gfx_delay(int ms);

// Reports message on both output streams and ends the process with status 1.
[[noreturn]] void fatal(const char *message);
