// The graphics and input layer: display, titled windows, pixels, pacing,
// screenshots, fatal errors, the keyboard, the first gamepad and outside quit
// requests (the window's close button, SIGINT, SIGTERM, SIGHUP) as action
// codes, and requests to pause play.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
    ACTION_PAD_BUTTON = 53,  // a pad button that neither steers nor quits: ends the attract screen
    ACTION_PAUSE = 54,       // the pause keys, for bind_action_keys; read_action never reports it
};

// What pause_request reports.
enum PauseRequest : int {
    PAUSE_NONE = 0,
    PAUSE_TOGGLE = 1,      // P or the pad's Start newly pressed: pause, or resume
    PAUSE_FOCUS_LOST = 2,  // with autopause: the keyboard focus went away
};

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

// The program's name: "dotwick", or "dotwick_con" for the console variant.
const char *program_name();

// Shows a text before the display is open: on standard output, or on
// standard error when is_error is non-zero.
void show_notice(const char *text, int is_error);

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
// then, with no key, the first pad's (d-pad or stick to steer, Back to quit,
// another button ACTION_PAD_BUTTON); ACTION_QUIT whatever is held once a quit
// has been asked for from outside.
int read_action();

// The key named name ("A", "LEFT", "F5"...; letters in either case), or -1
// for a name the layer does not know.
int key_by_name(const char *name);

// Makes keys[0..count) (numbers from key_by_name; -1 is skipped) the keys of
// action, replacing its defaults; the pause keys included (ACTION_PAUSE).
// The defaults: left A and LEFT, up W and UP, down S and DOWN, right D and
// RIGHT, quit ESC and O, next level F5, extra life F6, end game F12, pause P.
void bind_action_keys(int action, const int *keys, int count);

// The most keys one action keeps: bind_action_keys drops the rest.
constexpr int ACTION_KEYS_MAX = 8;

// Puts the keys action has now (key numbers, bound or default) into out,
// which has room for ACTION_KEYS_MAX; returns how many, 0 for no such action.
int keys_of_action(int action, int *out);

// The request to pause or resume play made since the last call, PAUSE_NONE
// for none: P or the pad's Start newly pressed (a press that read_action saw
// first is kept only until the next read_action, so one made on the attract
// screen is dropped), or, with autopause, the keyboard focus lost and not
// regained. The frame loop asks between frames.
int pause_request();

// Shows that play is paused: a sign over the middle of the window and, in
// the windowed program, " (paused)" after its title; with paused 0, takes
// both away, putting back what lay under the sign. A null window gets no sign.
void show_paused(BITMAP *window, int paused);

// A player's files (gfx/places_*.cpp): where they live, and the calls that
// replace one whole.

// The folder of kept scores, made if missing, with its separator at the end:
// $XDG_DATA_HOME/dotwick/ (~/.local/share/dotwick/), %APPDATA%\Dotwick\, or
// the page's storage; "" when the platform names none.
std::string gfx_data_folder();

// The folder of the settings file, as gfx_data_folder names it but not made:
// $XDG_CONFIG_HOME/dotwick/ (~/.config/dotwick/), %APPDATA%\Dotwick\, or the
// page's storage; "" when the platform names none.
std::string gfx_config_folder();

// Takes the lock file at path (made if missing), waiting while another
// program holds it; 0 once held, -1 when it cannot be made. One lock is held
// at a time: taking another lets the first go.
int gfx_lock_file(const char *path);

// Lets the lock taken by gfx_lock_file go; without one, does nothing.
void gfx_unlock_file();

// Sends a written file's bytes to the disk; 0 when they are there.
int gfx_sync_file(std::FILE *file);

// Renames from to to, replacing to in one step; 0 on success.
int gfx_replace_file(const char *from, const char *to);

// Text the windowed program adds after its window's title (the console
// program's title line stays as it is); "" for none. Takes effect at new_window.
void gfx_set_title_note(const char *note);

// Non-zero where every game is recorded for the player to keep (the page
// offers each as a download); the programs record only with --record.
int gfx_keeps_games();

// Hands a recorded game's bytes to the player: the page offers them as
// "Save this game"; the programs, which keep theirs in a file, ignore it.
void gfx_offer_game(const unsigned char *bytes, int size);

// The speed a playback is watched at now: asked (--speed) in the programs;
// on the page, the speed its player chose while the demo plays.
int gfx_watch_speed(int asked);
