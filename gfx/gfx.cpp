// The graphics and input layer over Allegro 4. The console variant (built
// with DOTWICK_CONSOLE) opens a 640 x 480 display of any kind and shows the
// game window under a title bar; the windowed variant opens a 600 x 400
// window that the game window fills.
//
// A quit can also be asked for from outside the game: by the window's close
// button, or by SIGINT or SIGTERM. Each only raises a flag; read_action then
// reports the quit action, so the game ends through its own shutdown.
#include "gfx/gfx.h"

#include <allegro.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef ALLEGRO_WITH_XWINDOWS
#include <xalleg.h>

#include "gfx/dotwick.xpm"
extern "C" void *allegro_icon;  // Allegro's X11 window icon, as XPM data
#endif

#ifdef ALLEGRO_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef ALLEGRO_WINDOWS
#include <winalleg.h>

#include "util/memory.h"
#endif

namespace {

#ifdef DOTWICK_CONSOLE
constexpr int DISPLAY_MODE = GFX_AUTODETECT;
constexpr int DISPLAY_W = 640;
constexpr int DISPLAY_H = 480;
constexpr const char *VARIANT_NOTICE = "Console variant: 640 x 480 display, titled game window";
constexpr const char *WINDOW_CLASS = "dotwick_con";  // StartupWMClass in data/dotwick_con.desktop
#else
constexpr int DISPLAY_MODE = GFX_AUTODETECT_WINDOWED;
constexpr int DISPLAY_W = 600;
constexpr int DISPLAY_H = 400;
constexpr const char *VARIANT_NOTICE = "Windowed variant: 600 x 400 display filled by the game window";
constexpr const char *WINDOW_CLASS = "dotwick";  // StartupWMClass in data/dotwick.desktop
#endif

constexpr const char *ALLEGRO_ADDRESS = "https://liballeg.org/";

// Sleeps longer than this are taken in slices of it, so that a quit asked
// for meanwhile cuts them short; every frame's sleep and every attract
// step's is a single call.
constexpr int SLEEP_SLICE_MS = 100;

// Raised by the close button or a quit signal, from whatever thread the
// library or the kernel runs them on; never cleared.
std::atomic<int> quit_asked{0};
std::atomic<int> quit_signal{0};  // the signal that asked, 0 for none
static_assert(std::atomic<int>::is_always_lock_free, "the flags are set from signal handlers");

void on_close_button() { quit_asked = 1; }

void on_quit_signal(int sig)
{
    quit_signal = sig;
    quit_asked = 1;
}

// SIGINT and SIGTERM ask for a quit; a second one ends the program at once.
// Installed after allegro_init, which puts its own handlers in their place.
void catch_quit_signals()
{
#ifdef ALLEGRO_UNIX
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#else
    std::signal(SIGINT, on_quit_signal);  // reset to the default on delivery
    std::signal(SIGTERM, on_quit_signal);
#endif
}

// Opens /dev/null on any of descriptors 0 to 2 that is closed, so that no
// file the library opens (the X connection above all) takes their place.
void fill_standard_descriptors()
{
#ifdef ALLEGRO_UNIX
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
#endif
}

#ifdef ALLEGRO_WINDOWS
constexpr const char *BOX_TITLE = "Dotwick";

// Shows text in a message box titled "Dotwick" and waits until the player
// closes it: a program started from the desktop has no console to show its
// lines in. error chooses the error icon over the information one. It asks
// nothing of the library, so it works before allegro_init too.
void show_message_box(const char *text, int error)
{
    MessageBoxA(nullptr, text, BOX_TITLE,
                MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

// The fatal error's line, with the library's reason when it gave one, in a box.
void show_fatal_box(const char *message)
{
    std::string text = std::string("Error - ") + message;
    if (allegro_error[0] != '\0')
        text += std::string("\n\n") + allegro_error;
    show_message_box(text.c_str(), 1);
}

// The exhausted-memory message in a box, taking no heap block of our own.
void show_exhaustion_box(const char *message) { show_message_box(message, 1); }
#endif

int white() { return makecol(255, 255, 255); }
int black() { return makecol(0, 0, 0); }

// Frame, title bar and title of a window at (x, y), drawn on the screen around it.
void draw_window_frame(const char *title, int width, int height, int x, int y)
{
    rect(screen, x - 1, y - 11, x + width, y + height, makecol(128, 128, 128));
    rectfill(screen, x, y - 10, x + width - 1, y - 1, makecol(0, 0, 255));
    textprintf_centre_ex(screen, font, x + width / 2, y - 9, white(), -1, "%s", title);
}

}  // namespace

int gfx_init()
{
    fill_standard_descriptors();
#ifdef ALLEGRO_WINDOWS
    exhaustion_notice = show_exhaustion_box;
#endif
    std::puts("Multi-Platform GFX Header");
    std::puts(VARIANT_NOTICE);
#ifdef ALLEGRO_WITH_XWINDOWS
    // Both are read when the library opens X and makes its window.
    allegro_icon = const_cast<char **>(dotwick_xpm);
    xwin_set_window_name(WINDOW_CLASS, WINDOW_CLASS);
#endif
    if (allegro_init() != 0)
        fatal("allegro:allegro_init");
    catch_quit_signals();
    set_close_button_callback(on_close_button);
    std::printf("Using %s\n", allegro_id);
    std::printf("Allegro created by the Allegro developers, see %s\n", ALLEGRO_ADDRESS);

    set_color_depth(8);
    int depth = desktop_color_depth();
    if (depth != 0)
        set_color_depth(depth);
    if (set_gfx_mode(DISPLAY_MODE, DISPLAY_W, DISPLAY_H, 0, 0) != 0)
        fatal("allegro:set_gfx_mode");
    if (install_timer() != 0)
        fatal("allegro:install_timer");
    if (install_keyboard() != 0)
        fatal("allegro:install_keyboard");

    clear_to_color(screen, makecol(0, 128, 128));
    textprintf_centre_ex(screen, font, SCREEN_W / 2, SCREEN_H - 14, white(), -1,
                         "GFX workspace using %s", allegro_id);
    return 0;
}

void gfx_exit()
{
    std::fputs("Closing GFX...", stdout);
    allegro_exit();
    std::puts("done");
}

void gfx_reraise_signal()
{
    const int sig = quit_signal;
    if (sig == 0)
        return;
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

BITMAP *new_window(const char *title, int width, int height, int x, int y)
{
#ifndef DOTWICK_CONSOLE
    x = 0;  // the game window fills the windowed display
    y = 0;
#endif
    if (!screen)
        return nullptr;
#ifndef DOTWICK_CONSOLE
    set_window_title(title);  // the window that shows this one is named after it
#endif
    if (x < 0 || y < 0 || x >= SCREEN_W || y >= SCREEN_H) {
        std::puts("New Window outside of range");
        return nullptr;
    }
    draw_window_frame(title, width, height, x, y);
    BITMAP *window = create_sub_bitmap(screen, x, y, width, height);
    clear_window(window);
    return window;
}

void destroy_window(BITMAP *window)
{
    if (window)
        destroy_bitmap(window);
}

void window_pixel(BITMAP *window, int x, int y, int on)
{
    if (window)
        putpixel(window, x, y, on ? white() : black());
}

// Nothing but window_pixel may come between the two: the library keeps the
// surface locked until the release (on Windows inside its graphics critical
// section, which its window thread waits for).
void hold_window(BITMAP *window)
{
    if (window)
        acquire_bitmap(window);
}

void release_window(BITMAP *window)
{
    if (window)
        release_bitmap(window);
}

void clear_window(BITMAP *window)
{
    if (window)
        clear_to_color(window, black());
}

void window_line(BITMAP *window, int x1, int y1, int x2, int y2, int on)
{
    line(window, x1, y1, x2, y2, on ? white() : black());
}

void gfx_delay(int ms)
{
    std::fflush(stdout);
    for (;;) {
        const int slice = ms < SLEEP_SLICE_MS ? ms : SLEEP_SLICE_MS;
        rest(static_cast<unsigned>(slice));
        ms -= slice;
        if (ms <= 0 || quit_asked)
            return;
    }
}

int save_window(BITMAP *window, const char *name)
{
    // Built as a string, so a name of any length is safe.
    const std::string file = std::string(name) + ".bmp";
    std::printf("Now saving \"%s\"...", file.c_str());
    PALETTE palette;
    get_palette(palette);
    int result = save_bmp(file.c_str(), window, palette);
    if (result != 0)
        std::fputs("failed ", stdout);
    std::puts("done");
    return result;
}

void fatal(const char *message)
{
    std::printf("\nError - %s\n", message);
    std::fprintf(stderr, "%s\n", message);
#ifdef ALLEGRO_WINDOWS
    std::fflush(nullptr);  // the lines are out while the box waits
    show_fatal_box(message);
#endif
    std::exit(1);
}

int read_action()
{
    if (quit_asked)
        return ACTION_QUIT;
    if (keyboard_needs_poll())
        poll_keyboard();
    struct Row {
        int key1, key2, action;
    };
    static constexpr Row ROWS[] = {
        {KEY_A, KEY_LEFT, ACTION_LEFT},     {KEY_W, KEY_UP, ACTION_UP},
        {KEY_S, KEY_DOWN, ACTION_DOWN},     {KEY_D, KEY_RIGHT, ACTION_RIGHT},
        {KEY_ESC, KEY_O, ACTION_QUIT},      {KEY_F5, KEY_F5, ACTION_NEXT_LEVEL},
        {KEY_F6, KEY_F6, ACTION_EXTRA_LIFE}, {KEY_F12, KEY_F12, ACTION_END_GAME},
    };
    for (const Row &row : ROWS)
        if (key[row.key1] || key[row.key2])
            return row.action;
    return ACTION_NONE;
}
