// Inside the graphics layer: the one table of the keys it knows by name, and
// which of them each action has. The desktop layer asks Allegro's key array
// about them, the web layer the page's set of held keys; a key is numbered
// by its place in the name table on both.
#pragma once

#include <cstdint>

#ifdef __EMSCRIPTEN__
using PlatformKey = const char *;  // the page's KeyboardEvent.code
#else
using PlatformKey = int;  // Allegro's scancode
#endif

// The most keys the name table can hold.
constexpr int MAX_KEYS = 128;

// The most keys one action can have.
constexpr int MAX_ACTION_KEYS = 8;

// How many keys the name table holds: key numbers are 0 to key_count() - 1.
int key_count();

// The name of key number k ("A", "LEFT", "F5"...); k must be a key number.
const char *key_name(int k);

// The platform's key for key number k; k must be a key number.
PlatformKey platform_key(int k);

// Whether the platform holds a key down now.
using KeyHeld = int (*)(PlatformKey key);

// The action of the first action, in the order left, up, down, right, quit,
// next level, extra life, end game, that has a key held; ACTION_NONE for none.
int held_action(KeyHeld held);

// Non-zero while a key of ACTION_PAUSE is held.
int pause_key_held(KeyHeld held);

// Makes keys[0..count) (key numbers; others are skipped, and more than
// MAX_ACTION_KEYS are dropped) the keys of action; an action the table does
// not have is ignored.
void set_action_keys(int action, const int *keys, int count);

// Puts the key numbers that some action has, each once, into out (room for
// MAX_KEYS); returns how many.
int bound_keys(int *out);
