// The graphics layer's input: the keyboard and the first gamepad as action
// codes, the keys bound to each action, and requests to pause play. Each
// layer implements it: the desktop's input.cpp and gamepad.cpp, gfx_web.cpp,
// gfx_null.cpp; the desktop and the page share the key table (keys.cpp).
#pragma once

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
