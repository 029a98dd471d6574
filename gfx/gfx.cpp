// The graphics and input layer over Allegro 4. The console variant (built
// with DOTWICK_CONSOLE) opens a 640 x 480 display of any kind and shows the
// game window under a title bar; the windowed variant opens a 600 x 400
// window that the game window fills.
//
// A quit can also be asked for from outside the game: by the window's close
// button, or by SIGINT, SIGTERM or SIGHUP. Each only raises a flag;
// read_action then reports the quit action, so the game ends through its own
// shutdown. SIGQUIT and the crash signals end the process at once, by the
// signal, as they would without the library.
//
// Keys count as held only while the game has the keyboard: read_action lets
// go of any that the keyboard no longer gives it (holds_keyboard,
// release_lost_keys), and a lost X server ends the program (on_display_lost).
//
// The first gamepad, where the library finds one, steers and quits beside
// the keys; P, the pad's Start and (with autopause) a lost focus ask for a
// pause, which the game reads between frames.
#include "gfx/gfx.h"
#include "gfx/zoom.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/pad.h"
#include "gfx/sleep_slice.h"

#ifdef ALLEGRO_WITH_XWINDOWS
#include <X11/Xatom.h>
#include <allegro/internal/aintern.h>   // _handle_key_release
#include <allegro/platform/aintunix.h>  // XLOCK, XUNLOCK: the library's X lock
#include <xalleg.h>

#include "gfx/dotwick.xpm"
extern "C" void *allegro_icon;  // Allegro's X11 window icon, as XPM data
#endif

#ifdef ALLEGRO_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef __linux__
#include <sys/shm.h>

#include <cstring>

#include "gfx/pad_device.h"
#endif
#ifdef ALLEGRO_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the macros of <windows.h>
#endif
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

DisplayOptions display_options = {1, 0, 0};

// While keys are held, the keyboard is checked (release_lost_keys) at most
// this often: each check is two or three round trips to the X server, which
// in every frame halved the frame rate of the fastest levels.
constexpr std::chrono::milliseconds KEYBOARD_CHECK_PERIOD{20};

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

// SIGINT, SIGTERM and SIGHUP (a closed terminal) ask for a quit; a second
// one ends the program at once. Installed after allegro_init, which puts its
// own handlers in their place.
void catch_quit_signals()
{
#ifdef ALLEGRO_UNIX
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
#else
    std::signal(SIGINT, on_quit_signal);         // reset to the default on delivery
    std::signal(SIGTERM, on_quit_signal);
#endif
}

// The library's handler for SIGQUIT and the crash signals shuts it down and
// returns into the game, which then draws into the freed screen and faults
// again. Their default actions end the process by the signal, with a core
// where the system keeps one; the X server cleans up after the connection.
void default_fatal_signals()
{
    // clang-format off
    static constexpr int SIGNALS[] = {
        SIGABRT, SIGFPE, SIGILL, SIGSEGV,
#ifdef SIGQUIT
        SIGQUIT,
#endif
#ifdef SIGBUS
        SIGBUS,
#endif
    };
    // clang-format on
    for (int sig : SIGNALS)
        std::signal(sig, SIG_DFL);
}

// Output to a reader that went away (a closed pipe) is lost output, as it is
// to a full disk: without this, the next flush would end the game by SIGPIPE.
void ignore_lost_readers()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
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

#ifdef ALLEGRO_WITH_XWINDOWS
constexpr char DISPLAY_LOST[] = "Error - the display was lost\n";

// Xlib calls this when the connection to the X server breaks, on whichever
// thread noticed, often with the library's X lock held. Xlib's own handler
// calls exit(), whose handlers shut the library down and wait for that lock
// for ever; this one writes what output it can without waiting for a lock,
// says why on stderr and ends at once with status 1, never returning.
int on_display_lost(Display *)
{
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    const ssize_t written = write(STDERR_FILENO, DISPLAY_LOST, sizeof DISPLAY_LOST - 1);
    (void)written;  // nothing more can be done about a lost message
    _exit(1);
}
#endif

// A lost X server ends the program at any moment, start-up included; set
// before allegro_init, which opens the display.
void end_when_display_lost()
{
#ifdef ALLEGRO_WITH_XWINDOWS
    XSetIOErrorHandler(on_display_lost);
#endif
}

// With a local X server the library keeps its screen image in a System V
// shared memory segment, which it removes only in its shutdown: a program
// killed, crashed or cut off from its display would leave the segment (a
// megabyte or so) until the machine restarts. Once the mode is set, both
// the program and the server hold it, so it is marked for removal at once:
// the system frees it when the last of them lets go. The program's own
// segments are those its address space maps from "/SYSV…", whose inode
// number is the segment's id.
void free_shared_screen_at_end()
{
#if defined(ALLEGRO_WITH_XWINDOWS) && defined(__linux__)
    std::FILE *maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return;
    char line[4352];  // a path of PATH_MAX and the fields before it
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long inode = 0;
        char name[6] = "";
        if (std::sscanf(line, "%*s %*s %*s %*s %lu %5s", &inode, name) == 2 &&
            std::strcmp(name, "/SYSV") == 0)
            shmctl(static_cast<int>(inode), IPC_RMID, nullptr);
    }
    std::fclose(maps);
#endif
}

#ifdef ALLEGRO_WITH_XWINDOWS
// False while the keyboard's input goes to some other window without the
// library being told; X only, as elsewhere the library lets the keys go when
// the window loses the focus. With the focus at PointerRoot (no window
// manager) keys go to whatever window the pointer is in, and no FocusOut
// comes when the pointer leaves ours, so a key released outside would stay
// down for ever.
// A focus set on a window is the library's own business: on FocusOut it
// releases every key itself; so is a keyboard it has grabbed (full screen).
bool holds_keyboard()
{
    if (_xwin.keyboard_grabbed)
        return true;
    XLOCK();
    Window focus;
    int revert;
    XGetInputFocus(_xwin.display, &focus, &revert);
    bool inside = true;
    if (focus == PointerRoot) {
        Window root, child;
        int root_x, root_y, x, y;
        unsigned int buttons;
        inside = XQueryPointer(_xwin.display, _xwin.window, &root, &child, &root_x, &root_y, &x,
                               &y, &buttons) &&
                 x >= 0 && y >= 0 && x < _xwin.window_width && y < _xwin.window_height;
    }
    XUNLOCK();
    return inside;
}

// True when the X server's key map has down a key that the library maps to
// scancode k.
bool down_on_server(const char keymap[32], int k)
{
    for (int code = 0; code < 256; ++code)
        if (_xwin.keycode_to_scancode[code] == k && (keymap[code / 8] >> (code % 8) & 1))
            return true;
    return false;
}
#endif

// Releases, through the library's own release path, each key it holds down
// that the keyboard no longer gives the game: every key while the input goes
// to another window, and any key let go while it did, whose release went
// there (the pointer may be back by the time this is asked).
void release_lost_keys()
{
#ifdef ALLEGRO_WITH_XWINDOWS
    const bool ours = holds_keyboard();
    XLOCK();
    char keymap[32];
    XQueryKeymap(_xwin.display, keymap);
    for (int k = 0; k < KEY_MAX; ++k)
        if (key[k] && (!ours || !down_on_server(keymap, k)))
            _handle_key_release(k);
    XUNLOCK();
#endif
}

// On Windows the library makes a held key's repeats itself, from its timer
// thread, which then wakes every 33 ms while the key is held, only to add
// them to the key buffer, which the game never reads: key[], all the game
// reads, stays down either way. Without repeats that thread sleeps.
void stop_key_repeats()
{
#ifdef ALLEGRO_WINDOWS
    set_keyboard_rate(0, 0);
#endif
}

// True at most once every KEYBOARD_CHECK_PERIOD, however often asked.
bool keyboard_check_due()
{
    static std::chrono::steady_clock::time_point next{};
    const auto now = std::chrono::steady_clock::now();
    if (now < next)
        return false;
    next = now + KEYBOARD_CHECK_PERIOD;
    return true;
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

int white()
{
    return makecol(255, 255, 255);
}
int black() { return makecol(0, 0, 0); }

// ---------------------------------------------------------------- display
// At zoom 1 in a window the program draws on the library's screen, as it
// always has. Zoomed, or in full screen, it draws the same picture on a
// memory bitmap of the display's own size, and sends every drawing on to the
// screen with each pixel an N x N block; the windows are sub-bitmaps of that
// picture, so what the game, the canvas and save_window see stays the 1x one.

// Room that a title bar and a panel take when the desktop names no work area.
constexpr int DESKTOP_MARGIN_W = 40;
constexpr int DESKTOP_MARGIN_H = 80;

struct Scaled {
    BITMAP *picture;    // the 1x picture; null when it is the screen itself
    BITMAP *target;     // where it is shown zoomed: the screen
    std::int32_t zoom;  // target pixels a side of one picture pixel
    std::int32_t left;  // where the picture's top-left corner lies on the target
    std::int32_t top;
};

Scaled scaled = {nullptr, nullptr, 1, 0, 0};

// The largest zoom whose display fits in width x height; 1 when none does.
int fitting_zoom(int width, int height)
{
    int zoom = ZOOM_MAX;
    while (zoom > 1 && (DISPLAY_W * zoom > width || DISPLAY_H * zoom > height))
        --zoom;
    return zoom;
}

#ifdef ALLEGRO_WITH_XWINDOWS
// The work area of the first desktop, from the window manager's
// _NET_WORKAREA on the root window; 0 when there is none.
int read_work_area(int *width, int *height)
{
    int found = 0;
    XLOCK();
    const Atom work_area = XInternAtom(_xwin.display, "_NET_WORKAREA", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool read = work_area != None &&
                      XGetWindowProperty(_xwin.display, XDefaultRootWindow(_xwin.display), work_area, 0, 4,
                                         False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success;
    if (read && type == XA_CARDINAL && format == 32 && count == 4) {
        const long *area = reinterpret_cast<const long *>(data);  // x, y, width, height
        *width = static_cast<int>(area[2]);
        *height = static_cast<int>(area[3]);
        found = 1;
    }
    if (data)
        XFree(data);
    XUNLOCK();
    return found;
}

// Asks a window manager to show the program's window over the whole screen,
// without a frame; read when the window is mapped. With no window manager
// the window, made at the origin as large as the desktop, covers it anyway.
void ask_full_screen()
{
    XLOCK();
    const Atom state = XInternAtom(_xwin.display, "_NET_WM_STATE", False);
    Atom full = XInternAtom(_xwin.display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(_xwin.display, _xwin.wm_window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&full), 1);
    XUNLOCK();
}
#elif defined(ALLEGRO_WINDOWS)
// The desktop less the task bar, as Windows reports it.
int read_work_area(int *width, int *height)
{
    RECT area;
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0))
        return 0;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return 1;
}

// Windows: the program's window loses its frame before the mode is set, so
// that the library can make its inside as large as the desktop.
void ask_full_screen()
{
    HWND window = win_get_window();
    SetWindowLong(window, GWL_STYLE, WS_POPUP | (GetWindowLong(window, GWL_STYLE) & WS_VISIBLE));
}
#else
int read_work_area(int *, int *)
{
    return 0;
}
void ask_full_screen() {}
#endif

// The zoom that --zoom auto stands for: the largest that fits the work area,
// or the desktop less room for a title bar and a panel.
int auto_zoom()
{
    int width = 0, height = 0;
    if (read_work_area(&width, &height))
        return fitting_zoom(width, height);
    if (get_desktop_resolution(&width, &height) != 0)
        return 1;
    return fitting_zoom(width - DESKTOP_MARGIN_W, height - DESKTOP_MARGIN_H);
}

// Chooses the zoom and the screen's mode and size from the display options.
void choose_display(int *mode, int *width, int *height)
{
    *mode = DISPLAY_MODE;
    if (display_options.fullscreen && get_desktop_resolution(width, height) == 0) {
        *mode = GFX_AUTODETECT_WINDOWED;  // a window of the desktop's size: no change of mode
        scaled.zoom = fitting_zoom(*width, *height);
        scaled.left = (*width - DISPLAY_W * scaled.zoom) / 2;
        scaled.top = (*height - DISPLAY_H * scaled.zoom) / 2;
        ask_full_screen();
        return;
    }
    scaled.zoom = display_options.zoom == ZOOM_AUTO ? auto_zoom() : display_options.zoom;
    *width = DISPLAY_W * scaled.zoom;
    *height = DISPLAY_H * scaled.zoom;
}

#ifdef ALLEGRO_WINDOWS
// Windows: the frameless window, placed by the library in the work area,
// moves to cover the whole desktop.
void cover_desktop(int width, int height)
{
    SetWindowPos(win_get_window(), HWND_TOP, 0, 0, width, height, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}
#else
void cover_desktop(int, int)
{}
#endif

// Makes the 1x picture when the screen does not hold it itself; the screen
// is cleared to black around where it is shown.
void make_picture(int width, int height)
{
    if (scaled.zoom == 1 && !display_options.fullscreen)
        return;
    scaled.picture = create_bitmap(DISPLAY_W, DISPLAY_H);
    if (!scaled.picture)
        fatal("allegro:create_bitmap");
    scaled.target = screen;
    if (display_options.fullscreen)
        cover_desktop(width, height);
    clear_to_color(screen, black());
}

// The bitmap that holds the program's display at 1x.
BITMAP *picture() { return scaled.picture ? scaled.picture : screen; }

// Sends an area of the picture to the screen, each pixel as an N x N block.
void show_area(int x, int y, int width, int height)
{
    if (!scaled.picture)
        return;
    const int right = std::min(x + width, DISPLAY_W);
    const int bottom = std::min(y + height, DISPLAY_H);
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = right - x;
    height = bottom - y;
    if (width > 0 && height > 0)
        stretch_blit(scaled.picture, scaled.target, x, y, width, height, scaled.left + x * scaled.zoom,
                     scaled.top + y * scaled.zoom, width * scaled.zoom, height * scaled.zoom);
}

// Sends a whole window's part of the picture to the screen.
void show_window(BITMAP *window)
{
    show_area(window->x_ofs, window->y_ofs, window->w, window->h);
}

// Draws one pixel of a window on the screen as its N x N block.
void show_pixel(BITMAP *window, int x, int y, int colour)
{
    if (x < 0 || y < 0 || x >= window->w || y >= window->h)
        return;
    const int n = scaled.zoom;
    const int left = scaled.left + (window->x_ofs + x) * n;
    const int top = scaled.top + (window->y_ofs + y) * n;
    rectfill(scaled.target, left, top, left + n - 1, top + n - 1, colour);
}

void delete_picture()
{
    if (scaled.picture)
        destroy_bitmap(scaled.picture);
    scaled = {nullptr, nullptr, 1, 0, 0};
}

// ---------------------------------------------------------------- windows

// Frame, title bar and title of a window at (x, y), drawn on the display around it.
void draw_window_frame(const char *title, int width, int height, int x, int y)
{
    BITMAP *target = picture();
    rect(target, x - 1, y - 11, x + width, y + height, makecol(128, 128, 128));
    rectfill(target, x, y - 10, x + width - 1, y - 1, makecol(0, 0, 255));
    textprintf_centre_ex(target, font, x + width / 2, y - 9, white(), -1, "%s", title);
    show_area(x - 1, y - 11, width + 2, height + 12);
}

// ---------------------------------------------------------------- input

// The windowed program's title, as new_window set it.
std::string window_title;
// What gfx_set_title_note gave, added after the windowed program's title.
std::string title_note;

// The sign shown over the middle of the window while play is paused.
constexpr const char *PAUSED_SIGN = "PAUSED";
constexpr int SIGN_W = 80;
constexpr int SIGN_H = 24;
BITMAP *under_sign = nullptr;  // what the sign covers, while it is shown

// Raised when the keyboard focus goes (with autopause), lowered when it comes
// back, from the library's thread; pause_request takes it.
std::atomic<int> focus_lost{0};
// Raised when the focus comes back; the next look at P takes it.
std::atomic<int> focus_back{0};

void on_focus_out() { focus_lost = 1; }

void on_focus_in()
{
    focus_lost = 0;
    focus_back = 1;
}

// Follows the keyboard focus: its return for the pause keys, its loss too
// with autopause.
void watch_focus()
{
    set_display_switch_callback(SWITCH_IN, on_focus_in);
    if (display_options.autopause)
        set_display_switch_callback(SWITCH_OUT, on_focus_out);
}

// The first pad, when the library found one: which buttons and axes are which.
struct Pad {
    int present;
    int device;  // the kernel device watched for unplugging (Linux), or -1
    PadLayout layout;
    int stick_x, stick_y, dpad_x, dpad_y;  // axis numbers (Linux), -1 for none
};
Pad pad = {0, -1, XINPUT_LAYOUT, 0, 1, -1, -1};

// Starts the library's joystick support, silently; no pad leaves it off.
void open_pad()
{
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0 || num_joysticks == 0)
        return;
#ifdef __linux__
    PadMap map;
    const int device = open_pad_device(&map);
    pad = {1, device, {map.start, map.back}, map.stick_x, map.stick_y, map.dpad_x, map.dpad_y};
#else
    pad.present = 1;
#endif
}

// A pad unplugged is forgotten: it gives nothing from then on.
void forget_pad()
{
#ifdef __linux__
    close_pad_device(pad.device);
#endif
    pad = {0, -1, {-1, -1}, -1, -1, -1, -1};
}

// The position, -128 to 127, of the pad's axis numbered as its driver numbers
// them: the library pairs them into sticks in that order.
int axis_pos(int index)
{
    if (index < 0 || index / 2 >= joy[0].num_sticks)
        return 0;
    return joy[0].stick[index / 2].axis[index % 2].pos;
}

#ifdef __linux__
// -1, 0 or 1: where an axis of the d-pad stands.
int sign_of(int pos) { return pos <= -PAD_DEAD_ZONE ? -1 : (pos >= PAD_DEAD_ZONE ? 1 : 0); }
#endif

// The d-pad as -1, 0 or 1 on each axis: axes of its own on Linux, the
// digital stick the library makes of a hat elsewhere.
void read_dpad(PadState *state)
{
#ifdef __linux__
    state->dpad_x = sign_of(axis_pos(pad.dpad_x));
    state->dpad_y = sign_of(axis_pos(pad.dpad_y));
#else
    for (int s = 0; s < joy[0].num_sticks; ++s) {
        const JOYSTICK_STICK_INFO &stick = joy[0].stick[s];
        if ((stick.flags & JOYFLAG_ANALOGUE) || stick.num_axis != 2)
            continue;
        state->dpad_x = stick.axis[0].d1 ? -1 : (stick.axis[0].d2 ? 1 : 0);
        state->dpad_y = stick.axis[1].d1 ? -1 : (stick.axis[1].d2 ? 1 : 0);
    }
#endif
}

// The pad as it is now; all at rest without a pad.
PadState read_pad()
{
    PadState state = {0, 0, 0, 0, 0};
    if (!pad.present)
        return state;
#ifdef __linux__
    if (pad_device_gone(pad.device)) {
        forget_pad();
        return state;
    }
#endif
    poll_joystick();
    state.stick_x = axis_pos(pad.stick_x);
    state.stick_y = axis_pos(pad.stick_y);
    read_dpad(&state);
    for (int b = 0; b < joy[0].num_buttons && b < 32; ++b)
        if (joy[0].button[b].b)
            state.buttons |= 1u << b;
    return state;
}

// P and Start as the looks at them saw them. A press counts once they were
// seen up at two looks in a row, so the instant of release between the
// repeats of a held key is not taken for one.
struct PauseKeys {
    int up_looks;        // looks in a row that saw them up, at most 2
    int pressed;         // a press seen by read_action, for the next pause_request
    int held_by_server;  // P held through a return of the focus (X), see p_down
};
PauseKeys pause_keys = {0, 0, 0};

#ifdef ALLEGRO_WITH_XWINDOWS
// Whether the X server holds P down, whichever window has the focus.
int server_holds_p()
{
    char keymap[32];
    XLOCK();
    XQueryKeymap(_xwin.display, keymap);
    XUNLOCK();
    return down_on_server(keymap, KEY_P);
}
#endif

// Whether P is down. The library lets every key go when the focus goes; a P
// still held when the focus comes back goes on repeating under X, which
// would look like a new press: from the focus's return until the X server
// lets P go, P counts as held.
int p_down()
{
#ifdef ALLEGRO_WITH_XWINDOWS
    if (focus_back.exchange(0))
        pause_keys.held_by_server = 1;
    if (pause_keys.held_by_server)
        pause_keys.held_by_server = server_holds_p();
    if (pause_keys.held_by_server)
        return 1;
#endif
    return key[KEY_P];
}

// One look at P and Start: non-zero when this look sees a new press.
int look_at_pause_keys(const PadState *state)
{
    const int down = p_down() || pad_start_held(state, &pad.layout);
    const int pressed = down && pause_keys.up_looks >= 2;
    pause_keys.up_looks = down ? 0 : (pause_keys.up_looks < 2 ? pause_keys.up_looks + 1 : 2);
    return pressed;
}

// The action code of the keys held now, 0 for none.
int key_action()
{
    struct Row {
        int key1, key2, action;
    };
    // clang-format off
    static constexpr Row ROWS[] = {
        {KEY_A, KEY_LEFT, ACTION_LEFT},     {KEY_W, KEY_UP, ACTION_UP},
        {KEY_S, KEY_DOWN, ACTION_DOWN},     {KEY_D, KEY_RIGHT, ACTION_RIGHT},
        {KEY_ESC, KEY_O, ACTION_QUIT},      {KEY_F5, KEY_F5, ACTION_NEXT_LEVEL},
        {KEY_F6, KEY_F6, ACTION_EXTRA_LIFE}, {KEY_F12, KEY_F12, ACTION_END_GAME},
    };
    // clang-format on
    for (const Row &row : ROWS)
        if (key[row.key1] || key[row.key2])
            return row.action;
    return ACTION_NONE;
}

}  // namespace

void gfx_set_options(const DisplayOptions *options) { display_options = *options; }

void show_zoomed(BITMAP *picture, BITMAP *target, int zoom, int left, int top)
{
    scaled = {picture, target, zoom, left, top};
}

const char *program_name() { return WINDOW_CLASS; }

void gfx_set_title_note(const char *note) { title_note = note; }

void show_notice(const char *text, int is_error)
{
    std::fputs(text, is_error ? stderr : stdout);
#if defined(ALLEGRO_WINDOWS) && !defined(DOTWICK_CONSOLE)
    // The windowed program has no console on Windows: a player started it
    // from Explorer or a shortcut, and sees the text only in a box.
    std::fflush(nullptr);
    show_message_box(text, is_error);
#endif
}

int gfx_init()
{
    fill_standard_descriptors();
    ignore_lost_readers();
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
    end_when_display_lost();
    if (allegro_init() != 0)
        fatal("allegro:allegro_init");
    catch_quit_signals();
    default_fatal_signals();
    set_close_button_callback(on_close_button);
    std::printf("Using %s\n", allegro_id);
    std::printf("Allegro created by the Allegro developers, see %s\n", ALLEGRO_ADDRESS);

    set_color_depth(8);
    int depth = desktop_color_depth();
    if (depth != 0)
        set_color_depth(depth);
    int mode = 0, width = 0, height = 0;
    choose_display(&mode, &width, &height);
    if (set_gfx_mode(mode, width, height, 0, 0) != 0)
        fatal("allegro:set_gfx_mode");
    free_shared_screen_at_end();
    if (install_timer() != 0)
        fatal("allegro:install_timer");
    if (install_keyboard() != 0)
        fatal("allegro:install_keyboard");
    stop_key_repeats();
    open_pad();
    watch_focus();
    make_picture(width, height);

    BITMAP *target = picture();
    clear_to_color(target, makecol(0, 128, 128));
    textprintf_centre_ex(target, font, target->w / 2, target->h - 14, white(), -1,
                         "GFX workspace using %s", allegro_id);
    show_area(0, 0, target->w, target->h);
    return 0;
}

void gfx_exit()
{
    std::fputs("Closing GFX...", stdout);
    forget_pad();
    delete_picture();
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
    window_title = title + title_note;
    set_window_title(window_title.c_str());  // the window that shows this one is named after it
#endif
    if (x < 0 || y < 0 || x >= picture()->w || y >= picture()->h) {
        std::puts("New Window outside of range");
        return nullptr;
    }
    draw_window_frame(title, width, height, x, y);
    BITMAP *window = create_sub_bitmap(picture(), x, y, width, height);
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
    if (!window)
        return;
    const int colour = on ? white() : black();
    putpixel(window, x, y, colour);
    if (scaled.picture)
        show_pixel(window, x, y, colour);
}

// Nothing but window_pixel may come between the two: the library keeps the
// surface locked until the release (on Windows inside its graphics critical
// section, which its window thread waits for). Zoomed, the window is in
// memory and the screen is what the blocks lock.
void hold_window(BITMAP *window)
{
    if (window)
        acquire_bitmap(scaled.picture ? scaled.target : window);
}

void release_window(BITMAP *window)
{
    if (window)
        release_bitmap(scaled.picture ? scaled.target : window);
}

void clear_window(BITMAP *window)
{
    if (!window)
        return;
    clear_to_color(window, black());
    show_window(window);
}

void window_line(BITMAP *window, int x1, int y1, int x2, int y2, int on)
{
    line(window, x1, y1, x2, y2, on ? white() : black());
    show_window(window);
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
    // Asked only while a key seems held, so that play without keys costs nothing.
    if ((key_action() != ACTION_NONE || key[KEY_P]) && keyboard_check_due())
        release_lost_keys();
    const PadState state = read_pad();
    pause_keys.pressed = look_at_pause_keys(&state);
    if (int action = key_action())
        return action;
    return pad_action(&state, &pad.layout);
}

int pause_request()
{
    if (keyboard_needs_poll())
        poll_keyboard();
    const PadState state = read_pad();
    const int pressed = look_at_pause_keys(&state) || pause_keys.pressed;
    pause_keys.pressed = 0;
    if (focus_lost.exchange(0))
        return PAUSE_FOCUS_LOST;
    return pressed ? PAUSE_TOGGLE : PAUSE_NONE;
}

void show_paused(BITMAP *window, int paused)
{
#ifndef DOTWICK_CONSOLE
    set_window_title(paused ? (window_title + " (paused)").c_str() : window_title.c_str());
#endif
    if (!window)
        return;
    const int x = (window->w - SIGN_W) / 2;
    const int y = (window->h - SIGN_H) / 2;
    if (paused && !under_sign) {
        under_sign = create_bitmap(SIGN_W, SIGN_H);
        if (!under_sign)
            return;
        blit(window, under_sign, x, y, 0, 0, SIGN_W, SIGN_H);
        rectfill(window, x, y, x + SIGN_W - 1, y + SIGN_H - 1, black());
        rect(window, x, y, x + SIGN_W - 1, y + SIGN_H - 1, white());
        textprintf_centre_ex(window, font, x + SIGN_W / 2, y + (SIGN_H - text_height(font)) / 2,
                             white(), -1, "%s", PAUSED_SIGN);
    } else if (!paused && under_sign) {
        blit(under_sign, window, 0, 0, x, y, SIGN_W, SIGN_H);
        destroy_bitmap(under_sign);
        under_sign = nullptr;
    }
    show_area(window->x_ofs + x, window->y_ofs + y, SIGN_W, SIGN_H);  // zoomed: on to the screen
}
