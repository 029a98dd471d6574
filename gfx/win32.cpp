// What the desktop layer does only on Windows: notices and fatal errors in
// message boxes (a program started from the desktop has no console), the
// work area and full screen as Windows gives them, no key repeats.
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the macros of <windows.h>
#endif
#include "gfx/platform.h"

#include <winalleg.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "util/memory.h"

namespace {

constexpr const char *BOX_TITLE = "Dotwick";

// Shows text in a message box titled "Dotwick" and waits until the player
// closes it. error chooses the error icon over the information one. It asks
// nothing of the library, so it works before allegro_init too.
void show_message_box(const char *text, int error)
{
    MessageBoxA(nullptr, text, BOX_TITLE,
                MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

// The exhausted-memory message in a box, taking no heap block of our own.
void show_exhaustion_box(const char *message) { show_message_box(message, 1); }

}  // namespace

void prepare_library() { exhaustion_notice = show_exhaustion_box; }

void screen_mode_set() {}

void fill_standard_descriptors() {}

void catch_quit_signals()
{
    std::signal(SIGINT, on_quit_signal);  // reset to the default on delivery
    std::signal(SIGTERM, on_quit_signal);
}

// The desktop less the task bar, as Windows reports it.
int read_work_area(int *x, int *y, int *width, int *height)
{
    RECT area;
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0))
        return 0;
    *x = area.left;
    *y = area.top;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return 1;
}

// The program's window loses its frame before the mode is set, so that the
// library can make its inside as large as the desktop.
void ask_full_screen()
{
    HWND window = win_get_window();
    SetWindowLong(window, GWL_STYLE, WS_POPUP | (GetWindowLong(window, GWL_STYLE) & WS_VISIBLE));
}

// The frameless window, placed by the library in the work area, moves to
// cover the whole desktop.
void cover_desktop(int width, int height)
{
    SetWindowPos(win_get_window(), HWND_TOP, 0, 0, width, height, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

// The library makes a held key's repeats itself, from its timer thread,
// which then wakes every 33 ms while the key is held, only to add them to the
// key buffer, which the game never reads: key[], all the game reads, stays
// down either way. Without repeats that thread sleeps.
void stop_key_repeats() { set_keyboard_rate(0, 0); }

// The library lets the keys go itself when the window loses the focus.
void release_lost_keys() {}

int pause_key_down_anywhere() { return 0; }

// The windowed program has no console: a player started it from Explorer
// or a shortcut, and sees the text only in a box.
void show_notice_box(const char *text, int is_error)
{
    if (BUILD_VARIANT.console)
        return;
    std::fflush(nullptr);
    show_message_box(text, is_error);
}

// The fatal error's line, with the library's reason when it gave one, in a box.
void show_fatal_box(const char *message)
{
    std::fflush(nullptr);  // the lines are out while the box waits
    std::string text = std::string("Error - ") + message;
    if (allegro_error[0] != '\0')
        text += std::string("\n\n") + allegro_error;
    show_message_box(text.c_str(), 1);
}
