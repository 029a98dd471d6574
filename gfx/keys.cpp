// The keys the layer knows by name, on the desktop (Allegro's scancodes) and
// on the web (KeyboardEvent.code), and the keys of each action: the defaults
// and what bind_action_keys made of them.
#include "gfx/keys.h"

#include "gfx/input.h"

// A row's platform key: the page's code on the web, the scancode elsewhere.
#ifdef __EMSCRIPTEN__
#define PLATFORM_KEY(scancode, code) code
#else
#include <allegro.h>  // the KEY_ scancodes
// The preprocessor drops the argument that is not used, so the KEY_ names in the table need not
// exist on the web, where allegro.h is not included.
#define PLATFORM_KEY(scancode, code) scancode
#endif

namespace {

// One row of the name table. Its index is the key number that the rest of the layer passes around,
// so moving or inserting rows renumbers keys; the defaults follow because they are looked up by
// name.
struct KeyName {
    const char *name;
    PlatformKey key;
};

// clang-format off
constexpr KeyName KEYS[] = {
    {"A", PLATFORM_KEY(KEY_A, "KeyA")}, {"B", PLATFORM_KEY(KEY_B, "KeyB")},
    {"C", PLATFORM_KEY(KEY_C, "KeyC")}, {"D", PLATFORM_KEY(KEY_D, "KeyD")},
    {"E", PLATFORM_KEY(KEY_E, "KeyE")}, {"F", PLATFORM_KEY(KEY_F, "KeyF")},
    {"G", PLATFORM_KEY(KEY_G, "KeyG")}, {"H", PLATFORM_KEY(KEY_H, "KeyH")},
    {"I", PLATFORM_KEY(KEY_I, "KeyI")}, {"J", PLATFORM_KEY(KEY_J, "KeyJ")},
    {"K", PLATFORM_KEY(KEY_K, "KeyK")}, {"L", PLATFORM_KEY(KEY_L, "KeyL")},
    {"M", PLATFORM_KEY(KEY_M, "KeyM")}, {"N", PLATFORM_KEY(KEY_N, "KeyN")},
    {"O", PLATFORM_KEY(KEY_O, "KeyO")}, {"P", PLATFORM_KEY(KEY_P, "KeyP")},
    {"Q", PLATFORM_KEY(KEY_Q, "KeyQ")}, {"R", PLATFORM_KEY(KEY_R, "KeyR")},
    {"S", PLATFORM_KEY(KEY_S, "KeyS")}, {"T", PLATFORM_KEY(KEY_T, "KeyT")},
    {"U", PLATFORM_KEY(KEY_U, "KeyU")}, {"V", PLATFORM_KEY(KEY_V, "KeyV")},
    {"W", PLATFORM_KEY(KEY_W, "KeyW")}, {"X", PLATFORM_KEY(KEY_X, "KeyX")},
    {"Y", PLATFORM_KEY(KEY_Y, "KeyY")}, {"Z", PLATFORM_KEY(KEY_Z, "KeyZ")},
    {"0", PLATFORM_KEY(KEY_0, "Digit0")}, {"1", PLATFORM_KEY(KEY_1, "Digit1")},
    {"2", PLATFORM_KEY(KEY_2, "Digit2")}, {"3", PLATFORM_KEY(KEY_3, "Digit3")},
    {"4", PLATFORM_KEY(KEY_4, "Digit4")}, {"5", PLATFORM_KEY(KEY_5, "Digit5")},
    {"6", PLATFORM_KEY(KEY_6, "Digit6")}, {"7", PLATFORM_KEY(KEY_7, "Digit7")},
    {"8", PLATFORM_KEY(KEY_8, "Digit8")}, {"9", PLATFORM_KEY(KEY_9, "Digit9")},
    {"F1", PLATFORM_KEY(KEY_F1, "F1")},   {"F2", PLATFORM_KEY(KEY_F2, "F2")},
    {"F3", PLATFORM_KEY(KEY_F3, "F3")},   {"F4", PLATFORM_KEY(KEY_F4, "F4")},
    {"F5", PLATFORM_KEY(KEY_F5, "F5")},   {"F6", PLATFORM_KEY(KEY_F6, "F6")},
    {"F7", PLATFORM_KEY(KEY_F7, "F7")},   {"F8", PLATFORM_KEY(KEY_F8, "F8")},
    {"F9", PLATFORM_KEY(KEY_F9, "F9")},   {"F10", PLATFORM_KEY(KEY_F10, "F10")},
    {"F11", PLATFORM_KEY(KEY_F11, "F11")}, {"F12", PLATFORM_KEY(KEY_F12, "F12")},
    {"LEFT", PLATFORM_KEY(KEY_LEFT, "ArrowLeft")},   {"RIGHT", PLATFORM_KEY(KEY_RIGHT, "ArrowRight")},
    {"UP", PLATFORM_KEY(KEY_UP, "ArrowUp")},         {"DOWN", PLATFORM_KEY(KEY_DOWN, "ArrowDown")},
    {"ESC", PLATFORM_KEY(KEY_ESC, "Escape")},        {"SPACE", PLATFORM_KEY(KEY_SPACE, "Space")},
    {"ENTER", PLATFORM_KEY(KEY_ENTER, "Enter")},     {"TAB", PLATFORM_KEY(KEY_TAB, "Tab")},
    {"BACKSPACE", PLATFORM_KEY(KEY_BACKSPACE, "Backspace")},
    {"INSERT", PLATFORM_KEY(KEY_INSERT, "Insert")},  {"DELETE", PLATFORM_KEY(KEY_DEL, "Delete")},
    {"HOME", PLATFORM_KEY(KEY_HOME, "Home")},        {"END", PLATFORM_KEY(KEY_END, "End")},
    {"PGUP", PLATFORM_KEY(KEY_PGUP, "PageUp")},      {"PGDN", PLATFORM_KEY(KEY_PGDN, "PageDown")},
    {"MINUS", PLATFORM_KEY(KEY_MINUS, "Minus")},     {"EQUALS", PLATFORM_KEY(KEY_EQUALS, "Equal")},
    {"COMMA", PLATFORM_KEY(KEY_COMMA, "Comma")},     {"STOP", PLATFORM_KEY(KEY_STOP, "Period")},
    {"SLASH", PLATFORM_KEY(KEY_SLASH, "Slash")},     {"SEMICOLON", PLATFORM_KEY(KEY_SEMICOLON, "Semicolon")},
    {"LSHIFT", PLATFORM_KEY(KEY_LSHIFT, "ShiftLeft")}, {"RSHIFT", PLATFORM_KEY(KEY_RSHIFT, "ShiftRight")},
    {"LCONTROL", PLATFORM_KEY(KEY_LCONTROL, "ControlLeft")},
    {"RCONTROL", PLATFORM_KEY(KEY_RCONTROL, "ControlRight")},
    {"ALT", PLATFORM_KEY(KEY_ALT, "AltLeft")},
    {"PAD0", PLATFORM_KEY(KEY_0_PAD, "Numpad0")}, {"PAD1", PLATFORM_KEY(KEY_1_PAD, "Numpad1")},
    {"PAD2", PLATFORM_KEY(KEY_2_PAD, "Numpad2")}, {"PAD3", PLATFORM_KEY(KEY_3_PAD, "Numpad3")},
    {"PAD4", PLATFORM_KEY(KEY_4_PAD, "Numpad4")}, {"PAD5", PLATFORM_KEY(KEY_5_PAD, "Numpad5")},
    {"PAD6", PLATFORM_KEY(KEY_6_PAD, "Numpad6")}, {"PAD7", PLATFORM_KEY(KEY_7_PAD, "Numpad7")},
    {"PAD8", PLATFORM_KEY(KEY_8_PAD, "Numpad8")}, {"PAD9", PLATFORM_KEY(KEY_9_PAD, "Numpad9")},
};
// clang-format on

constexpr int KEY_COUNT = static_cast<int>(sizeof KEYS / sizeof KEYS[0]);
// bound_keys writes each key number at most once into a buffer of MAX_KEYS, so a larger table
// could overrun its callers' arrays.
static_assert(KEY_COUNT <= MAX_KEYS, "MAX_KEYS has room for the table");

// The ASCII capital of c.
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether a and b are the same name, ignoring the case of letters.
constexpr bool same_name(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (upper(*a) != upper(*b))
            return false;
    // The loop ends when either name runs out, so the names match only if both ended together:
    // "F1" against "F12" stops with the terminator facing '2' and gives false.
    return *a == *b;
}

// The number of the key named name, or -1.
constexpr int number_of(const char *name)
{
    // A linear search in which the first match wins. Being constexpr, it also lets DEFAULT_KEYS be
    // worked out at compile time.
    for (int k = 0; k < KEY_COUNT; ++k)
        if (same_name(KEYS[k].name, name))
            return k;
    return -1;
}

// One action and its keys, by key number.
struct ActionKeys {
    std::int32_t action;
    // How many entries of keys are in use, 0 to MAX_ACTION_KEYS. Entries past it mean nothing, and
    // a zero there is no end mark, since 0 is the number of "A".
    std::int32_t count;
    std::int32_t keys[MAX_ACTION_KEYS];
};

// The actions in the order read_action asks them, then the pause keys,
// which read_action never reports, with their default keys.
// clang-format off
constexpr ActionKeys DEFAULT_KEYS[] = {
    {ACTION_LEFT, 2, {number_of("A"), number_of("LEFT")}},
    {ACTION_UP, 2, {number_of("W"), number_of("UP")}},
    {ACTION_DOWN, 2, {number_of("S"), number_of("DOWN")}},
    {ACTION_RIGHT, 2, {number_of("D"), number_of("RIGHT")}},
    {ACTION_QUIT, 2, {number_of("ESC"), number_of("O")}},
    {ACTION_NEXT_LEVEL, 1, {number_of("F5")}},
    {ACTION_EXTRA_LIFE, 1, {number_of("F6")}},
    {ACTION_END_GAME, 1, {number_of("F12")}},
    {ACTION_PAUSE, 1, {number_of("P")}},
};
// clang-format on

constexpr int ACTION_ROWS = static_cast<int>(sizeof DEFAULT_KEYS / sizeof DEFAULT_KEYS[0]);
// The pause keys must stay the last row: held_action stops just before it, so an action added
// after it would be taken for the pause row.
constexpr int PAUSE_ROW = ACTION_ROWS - 1;

// Whether every default key is one the name table has.
constexpr bool defaults_named()
{
    // A misspelt name comes out of number_of as -1, which row_held would use as an index into
    // KEYS; checking here turns that into a build error.
    for (const ActionKeys &row : DEFAULT_KEYS)
        for (int i = 0; i < row.count; ++i)
            if (row.keys[i] < 0)
                return false;
    return true;
}
static_assert(defaults_named(), "every default key is in the name table");

// The keys each action has now.
ActionKeys action_keys[ACTION_ROWS] = {
    DEFAULT_KEYS[0],
    DEFAULT_KEYS[1],
    DEFAULT_KEYS[2],
    DEFAULT_KEYS[3],
    DEFAULT_KEYS[4],
    DEFAULT_KEYS[5],
    DEFAULT_KEYS[6],
    DEFAULT_KEYS[7],
    DEFAULT_KEYS[8],
};
// A row added to DEFAULT_KEYS but not copied above would start zeroed, with action 0 and no keys,
// and its defaults would be lost.
static_assert(ACTION_ROWS == 9, "action_keys starts as DEFAULT_KEYS, row for row");

// Non-zero while one of row's keys is held.
int row_held(const ActionKeys &row, KeyHeld held)
{
    // A row with no keys is never held. Key numbers are turned into platform keys only here, so
    // held is given a scancode or a page code, not a table index.
    for (int i = 0; i < row.count; ++i)
        if (held(KEYS[row.keys[i]].key))
            return 1;
    return 0;
}

}  // namespace

// number_of reads through its argument at once, so null is answered here as an unknown name.
int key_by_name(const char *name) { return name ? number_of(name) : -1; }

int key_count() { return KEY_COUNT; }

const char *key_name(int k) { return KEYS[k].name; }

PlatformKey platform_key(int k) { return KEYS[k].key; }

int held_action(KeyHeld held)
{
    // Row order is the priority when several keys are down: with A and W both held, the left row
    // is met first and ACTION_LEFT is reported. A key bound to two actions likewise gives the
    // earlier one.
    for (int r = 0; r < PAUSE_ROW; ++r)
        if (row_held(action_keys[r], held))
            return action_keys[r].action;
    return ACTION_NONE;
}

int pause_key_held(KeyHeld held) { return row_held(action_keys[PAUSE_ROW], held); }

void set_action_keys(int action, const int *keys, int count)
{
    for (ActionKeys &row : action_keys) {
        if (row.action != action)
            continue;
        // The old keys go before any new one is accepted, so a count of 0, or a list with no valid
        // number, leaves the action without keys.
        row.count = 0;
        // The limit is on keys kept, not on entries read: ten entries of which two are -1 still
        // fill all eight places. A key listed twice takes two places.
        for (int i = 0; i < count && row.count < MAX_ACTION_KEYS; ++i)
            if (keys[i] >= 0 && keys[i] < KEY_COUNT)
                row.keys[row.count++] = keys[i];
        return;
    }
}

// Callers of keys_of_action size their array by ACTION_KEYS_MAX, while rows are filled up to
// MAX_ACTION_KEYS; the two must agree or the copy could overrun.
static_assert(MAX_ACTION_KEYS == ACTION_KEYS_MAX, "the face says how many keys an action keeps");

int keys_of_action(int action, int *out)
{
    for (const ActionKeys &row : action_keys) {
        if (row.action != action)
            continue;
        // Only the first row.count entries of out are written; the rest keep what the caller had
        // there.
        for (int i = 0; i < row.count; ++i)
            out[i] = row.keys[i];
        return row.count;
    }
    return 0;
}

int bound_keys(int *out)
{
    // Indexed by key number, which relies on set_action_keys and the defaults storing only numbers
    // from 0 to KEY_COUNT - 1.
    bool seen[KEY_COUNT] = {};
    int n = 0;
    for (const ActionKeys &row : action_keys)
        for (int i = 0; i < row.count; ++i)
            if (!seen[row.keys[i]]) {
                seen[row.keys[i]] = true;
                // Keys come out in row order, the pause keys last. The defaults give 14; binding
                // quit to ESC and P instead gives 13, as P is then met again in the pause row and
                // skipped.
                out[n++] = row.keys[i];
            }
    return n;
}
