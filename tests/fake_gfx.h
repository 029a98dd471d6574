// The tests' graphics layer: the null layer (gfx/gfx_null.cpp) with a
// recording part that watches it. Keys come from a script, sleeps and polls
// are logged, and the pixels set through window_pixel land in a 600 x 400
// record. The key table is the layer's own (gfx/keys.cpp), and a player's
// files are the real POSIX calls (gfx/places_posix.cpp) with only their
// folders pointed elsewhere (use_places).
#pragma once

#include <string>
#include <vector>

#include "game/rules.h"
#include "gfx/display.h"
#include "gfx/input.h"

namespace fake {

constexpr int WIDTH = PLAYFIELD_WIDTH;
constexpr int HEIGHT = PLAYFIELD_HEIGHT;

// One thing the game asked of the layer, in the order it asked.
struct Event {
    enum Kind {
        DELAY,
        POLL,
        SIGN,
    } kind;
    int value;  // the sleep in ms, the action code returned, or show_paused's paused
};

inline bool operator==(const Event &a, const Event &b) { return a.kind == b.kind && a.value == b.value; }

// Forgets everything: pixels black, script and logs empty, no folder,
// no lock held; and starts watching the null layer.
void reset();

// read_action returns these codes in turn, then 0 for ever.
void script_actions(const std::vector<int> &codes);

// read_action returns code at every poll from now on, once the script is used up.
void hold_action(int code);

// pause_request returns these in turn, then PAUSE_NONE for ever.
void script_pause_requests(const std::vector<int> &requests);

// How many times pause_request was called.
int pause_looks();

// gfx_dealt_seed deals these seeds in turn, then none.
void deal_seeds(const std::vector<std::int32_t> &seeds);

// The colour last set at (x, y) of the game window: 1 white, 0 black.
int pixel(int x, int y);

// Every sleep and poll so far.
const std::vector<Event> &events();

// The sleeps so far, in ms.
std::vector<int> delays();

// How many times window_pixel drew into a window.
long pixel_calls();

// One window_pixel call into a window.
struct PixelCall {
    int x, y, on;
};

// Every window_pixel call into a window since the last reset, in order.
const std::vector<PixelCall> &pixel_log();

// How many windows are alive (made and not destroyed).
int live_windows();

// One show_notice call.
struct Notice {
    std::string text;
    int is_error;
};

// Every show_notice call since the last reset, in order.
const std::vector<Notice> &notices();

// What gfx_set_options last took (zoom 1, no full screen or pause after a reset).
const DisplayOptions &display_options();

// How many times hold_window held a window since the last reset.
int holds();

// Holds not yet released: negative after a release without its hold.
int holds_open();

// window_pixel calls into a window while no hold was open.
long unheld_pixel_calls();

// A player's files live in folder from now on: gfx_data_folder and
// gfx_config_folder name it (with a separator), "" for none (after a reset).
void use_places(const std::string &folder);

// What gfx_set_title_note last took.
const std::string &title_note();

// One bind_action_keys call: the action and the key numbers it was given.
struct Binding {
    int action;
    std::vector<int> keys;
};

// Every bind_action_keys call since the last reset, in order.
const std::vector<Binding> &bindings();

}  // namespace fake
