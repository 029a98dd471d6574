// Inside the desktop graphics layer over Allegro 4: what its files share.
// display.cpp opens and closes the library and shows the picture zoomed;
// window.cpp makes the game's windows and draws in them; input.cpp and
// gamepad.cpp read the keys, the focus and the first pad; system.cpp takes
// the process's signals and ends it; variant.cpp holds what the console
// variant changes. Each includes the part of the face it implements
// (gfx/display.h, input.h, system.h, games.h; places.h is folders_*.cpp's).
// What only one platform has is behind platform.h.
#pragma once

#include <allegro.h>

#include <atomic>
#include <cstdint>

#include "gfx/display.h"
#include "gfx/pad.h"

// What the console variant (built with DOTWICK_CONSOLE) changes.
struct Variant {
    std::int32_t console;        // non-zero: the console variant
    std::int32_t mode;           // the library's mode for set_gfx_mode
    std::int32_t width, height;  // the display at zoom 1
    const char *notice;          // the start-up line that names the variant
    const char *window_class;    // the program's name, its X window class
};
extern const Variant BUILD_VARIANT;

// ---------------------------------------------------------------- display.cpp

// The options gfx_set_options took.
extern DisplayOptions display_options;

// The two colours of the game on the library's screen.
int white();
int black();

// The bitmap that holds the program's display at 1x.
BITMAP *picture();

// Where the picture is shown zoomed (the screen), or null at zoom 1 in a
// window, where the picture is the screen itself.
BITMAP *zoomed_screen();

// Sends an area of the picture to the screen, each pixel as an N x N block.
void show_area(int x, int y, int width, int height);

// Sends a whole window's part of the picture to the screen.
void show_window(BITMAP *window);

// Draws one pixel of a window on the zoomed screen as its N x N block.
void show_pixel(BITMAP *window, int x, int y, int colour);

// ---------------------------------------------------------------- system.cpp

// Raised by the close button or a quit signal, from whatever thread the
// library or the kernel runs them on; never cleared.
extern std::atomic<int> quit_asked;

// Makes the process safe to open the library in: the standard descriptors
// filled, lost readers ignored.
void prepare_process();

// Takes quit requests from the close button and the quit signals, and gives
// the crash signals back their default actions; after allegro_init.
void take_quit_requests();

// The handler of SIGINT, SIGTERM and SIGHUP: raises the quit flag.
void on_quit_signal(int sig);

// ---------------------------------------------------------------- input.cpp, gamepad.cpp

// Follows the keyboard focus: its return for the pause keys, its loss too
// with autopause.
void watch_focus();

// Starts the library's joystick support, silently; no pad leaves it off.
void open_pad();

// Lets the pad go: it gives nothing from then on.
void forget_pad();

// The pad as it is now; all at rest without a pad.
PadState read_pad();

// Which of the pad's buttons are Start and Back.
const PadLayout *pad_layout();
