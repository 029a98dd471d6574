// What the desktop layer does only under X (Linux): the icon and class of
// the window, the end of the program when the X server is lost, the shared
// screen segment, the keyboard as the X server holds it, the work area and
// full screen as a window manager gives them.
#include "gfx/platform.h"

#include <X11/Xatom.h>
#include <allegro/internal/aintern.h>   // _handle_key_release
#include <allegro/platform/aintunix.h>  // XLOCK, XUNLOCK: the library's X lock
#include <sys/shm.h>
#include <unistd.h>
#include <xalleg.h>

#include <cstdio>
#include <cstring>

#include "gfx/dotwick.xpm"
#include "gfx/keys.h"

extern "C" void *allegro_icon;  // Allegro's X11 window icon, as XPM data

namespace {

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

// The X server's key map at the last look, for server_holds.
char server_keymap[32];

// Whether the X server held the key with that scancode down at the last look.
int server_holds(int scancode) { return down_on_server(server_keymap, scancode); }

}  // namespace

void prepare_library()
{
    // Both are read when the library opens X and makes its window.
    allegro_icon = const_cast<char **>(dotwick_xpm);
    xwin_set_window_name(BUILD_VARIANT.window_class, BUILD_VARIANT.window_class);
    // A lost X server ends the program at any moment, start-up included.
    XSetIOErrorHandler(on_display_lost);
}

// With a local X server the library keeps its screen image in a System V
// shared memory segment, which it removes only in its shutdown: a program
// killed, crashed or cut off from its display would leave the segment (a
// megabyte or so) until the machine restarts. Once the mode is set, both
// the program and the server hold it, so it is marked for removal at once:
// the system frees it when the last of them lets go. The program's own
// segments are those its address space maps from "/SYSV…", whose inode
// number is the segment's id.
void screen_mode_set()
{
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
}

// The work area of the first desktop, from the window manager's
// _NET_WORKAREA on the root window.
int read_work_area(int *x, int *y, int *width, int *height)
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
        *x = static_cast<int>(area[0]);
        *y = static_cast<int>(area[1]);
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

void cover_desktop(int, int) {}

void stop_key_repeats() {}

// Releases, through the library's own release path, every key while the
// input goes to another window, and any key let go while it did, whose
// release went there (the pointer may be back by the time this is asked).
void release_lost_keys()
{
    const bool ours = holds_keyboard();
    XLOCK();
    char keymap[32];
    XQueryKeymap(_xwin.display, keymap);
    for (int k = 0; k < KEY_MAX; ++k)
        if (key[k] && (!ours || !down_on_server(keymap, k)))
            _handle_key_release(k);
    XUNLOCK();
}

int pause_key_down_anywhere()
{
    XLOCK();
    XQueryKeymap(_xwin.display, server_keymap);
    XUNLOCK();
    return pause_key_held(server_holds);
}

void show_notice_box(const char *, int) {}

void show_fatal_box(const char *) {}
