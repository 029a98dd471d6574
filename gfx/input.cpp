// The desktop layer's input: the keys of each action (gfx/keys.cpp), the
// keyboard focus, the pause keys and the first pad, as read_action and
// pause_request report them.
//
// Keys count as held only while the game has the keyboard: read_action lets
// go of any that the keyboard no longer gives it (release_lost_keys). P, the
// pad's Start and (with autopause) a lost focus ask for a pause, which the
// game reads between frames.
#include <chrono>

#include "gfx/input.h"
#include "gfx/keys.h"
#include "gfx/layer.h"
#include "gfx/platform.h"

namespace {

// While keys are held, the keyboard is checked (release_lost_keys) at most
// this often: each check is two or three round trips to the X server, which
// in every frame halved the frame rate of the fastest levels.
constexpr std::chrono::milliseconds KEYBOARD_CHECK_PERIOD{20};

// Raised when the keyboard focus goes (with autopause), lowered when it comes
// back, from the library's thread; pause_request takes it.
std::atomic<int> focus_lost{0};
// Raised when the focus comes back; the next look at the pause keys takes it.
std::atomic<int> focus_back{0};

void on_focus_out() { focus_lost = 1; }

void on_focus_in()
{
    focus_lost = 0;
    focus_back = 1;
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

// Whether the library holds the key with that scancode down.
int library_holds(int scancode) { return key[scancode] != 0; }

// The pause keys and Start as the looks at them saw them. A press counts
// once they were seen up at two looks in a row, so the instant of release
// between the repeats of a held key is not taken for one.
struct PauseKeys {
    int up_looks;        // looks in a row that saw them up, at most 2
    int pressed;         // a press seen by read_action, for the next pause_request
    int held_by_server;  // a pause key held through a return of the focus, see pause_down
};
PauseKeys pause_keys = {0, 0, 0};

// Whether a pause key is down. The library lets every key go when the focus
// goes; a key still held when the focus comes back goes on repeating under
// X, which would look like a new press: from the focus's return until the
// window system lets it go, it counts as held.
int pause_down()
{
    if (focus_back.exchange(0))
        pause_keys.held_by_server = 1;
    if (pause_keys.held_by_server)
        pause_keys.held_by_server = pause_key_down_anywhere();
    if (pause_keys.held_by_server)
        return 1;
    return pause_key_held(library_holds);
}

// One look at the pause keys and Start: non-zero when this look sees a new press.
int look_at_pause_keys(const PadState *state)
{
    const int down = pause_down() || pad_start_held(state, pad_layout());
    const int pressed = down && pause_keys.up_looks >= 2;
    pause_keys.up_looks = down ? 0 : (pause_keys.up_looks < 2 ? pause_keys.up_looks + 1 : 2);
    return pressed;
}

}  // namespace

void watch_focus()
{
    set_display_switch_callback(SWITCH_IN, on_focus_in);
    if (display_options.autopause)
        set_display_switch_callback(SWITCH_OUT, on_focus_out);
}

void bind_action_keys(int action, const int *keys, int count) { set_action_keys(action, keys, count); }

int read_action()
{
    if (quit_asked)
        return ACTION_QUIT;
    if (keyboard_needs_poll())
        poll_keyboard();
    // Asked only while a key seems held, so that play without keys costs nothing.
    if ((held_action(library_holds) != ACTION_NONE || pause_key_held(library_holds)) &&
        keyboard_check_due())
        release_lost_keys();
    const PadState state = read_pad();
    pause_keys.pressed = look_at_pause_keys(&state);
    if (int action = held_action(library_holds))
        return action;
    return pad_action(&state, pad_layout());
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
