// The graphics layer's key table: names to the library's scancodes, the
// default keys of each action, the order in which held keys are read, and
// bindings that replace the defaults.
#include <allegro.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gfx/input.h"
#include "gfx/keys.h"

namespace {

// The key readers call back with a scancode and nothing else, so the pretended keyboard has to
// live at file scope where held can see it.
std::set<int> held_keys;

int held(int scancode) { return held_keys.count(scancode) ? 1 : 0; }

// The action read_action would take from the keys held, and whether a pause
// key is among them.
int action_of(const std::set<int> &keys)
{
    // The whole set is replaced, so no key from an earlier call stays down.
    held_keys = keys;
    return held_action(held);
}

// Pause is asked through its own reader and not through held_action, which gives ACTION_NONE for a
// pause key. Both helpers overwrite the same held_keys.
int pause_of(const std::set<int> &keys)
{
    held_keys = keys;
    return pause_key_held(held);
}

// Binds action to the keys named, as a settings file would.
void bind(int action, const std::vector<const char *> &names)
{
    // These are indexes into the key table, not scancodes. An unknown name goes in as -1 and is
    // passed on, which lets a test check that set_action_keys skips it.
    std::vector<int> keys;
    for (const char *name : names)
        keys.push_back(key_by_name(name));
    set_action_keys(action, keys.data(), static_cast<int>(keys.size()));
}

// Puts every action's default keys back.
class Keys : public ::testing::Test {
protected:
    // Bindings outlive a test, so without this a later test in the same process would start from
    // the changed keys. The lists must stay equal to the built-in defaults, and an action newly
    // rebound by a test needs its line here.
    void TearDown() override
    {
        bind(ACTION_LEFT, {"A", "LEFT"});
        bind(ACTION_UP, {"W", "UP"});
        bind(ACTION_DOWN, {"S", "DOWN"});
        bind(ACTION_RIGHT, {"D", "RIGHT"});
        bind(ACTION_QUIT, {"ESC", "O"});
        bind(ACTION_NEXT_LEVEL, {"F5"});
        bind(ACTION_EXTRA_LIFE, {"F6"});
        bind(ACTION_END_GAME, {"F12"});
        bind(ACTION_PAUSE, {"P"});
    }
};

TEST_F(Keys, NamesGiveTheLibrarysScancodes)
{
    const struct {
        const char *name;
        int scancode;
    } cases[] = {
        {"A", KEY_A},
        {"a", KEY_A},
        {"Z", KEY_Z},
        {"0", KEY_0},
        {"9", KEY_9},
        {"LEFT", KEY_LEFT},
        {"left", KEY_LEFT},
        {"RIGHT", KEY_RIGHT},
        {"UP", KEY_UP},
        {"DOWN", KEY_DOWN},
        {"ESC", KEY_ESC},
        {"F1", KEY_F1},
        {"F5", KEY_F5},
        {"F10", KEY_F10},
        {"F12", KEY_F12},
        {"SPACE", KEY_SPACE},
        {"ENTER", KEY_ENTER},
        {"TAB", KEY_TAB},
        {"BACKSPACE", KEY_BACKSPACE},
        {"P", KEY_P},
        {"PAD5", KEY_5_PAD},
        {"LSHIFT", KEY_LSHIFT},
    };
    for (const auto &c : cases) {
        // A name is turned into a scancode in two steps: name to table index, then index to
        // scancode.
        const int k = key_by_name(c.name);
        // Stops here on an unknown name, so that platform_key is not asked about -1.
        ASSERT_GE(k, 0) << c.name;
        EXPECT_EQ(platform_key(k), c.scancode) << c.name;
    }
}

TEST_F(Keys, AnUnknownNameIsMinusOne)
{
    // Only a whole name counts: a part of one, a longer word or a space at either end does not
    // match, though letter case is ignored.
    for (const char *name : {"", "F13", "F0", "LEF", "LEFTX", "ESCAPE ", " A", "AA", "KeyA", "é"})
        EXPECT_EQ(key_by_name(name), -1) << '"' << name << '"';
    EXPECT_EQ(key_by_name(nullptr), -1);
}

TEST_F(Keys, EachKeyHasOneNameAndOneScancode)
{
    // A lower bound of 57 keys, not an exact count, so the table can grow without a change here.
    ASSERT_GE(key_count(), 26 + 10 + 12 + 4 + 5);
    std::set<std::string> names;
    std::set<int> scancodes;
    for (int k = 0; k < key_count(); ++k) {
        // Going from index to name and back must land on the same index. If two rows shared a
        // name, the lookup could return only one of them and the other row would fail.
        EXPECT_EQ(key_by_name(key_name(k)), k) << key_name(k);
        EXPECT_TRUE(names.insert(key_name(k)).second) << key_name(k);
        EXPECT_TRUE(scancodes.insert(platform_key(k)).second) << key_name(k);
        // Allegro's key array has KEY_MAX entries, so a scancode must stay below that to index it.
        EXPECT_GT(platform_key(k), 0) << key_name(k);
        EXPECT_LT(platform_key(k), KEY_MAX) << key_name(k);
    }
}

TEST_F(Keys, DefaultsGiveTheirActionsInTheKeysOrder)
{
    const struct {
        std::set<int> held;
        int action;
    } cases[] = {
        {{}, ACTION_NONE},
        {{KEY_A}, ACTION_LEFT},
        {{KEY_LEFT}, ACTION_LEFT},
        {{KEY_W}, ACTION_UP},
        {{KEY_UP}, ACTION_UP},
        {{KEY_S}, ACTION_DOWN},
        {{KEY_DOWN}, ACTION_DOWN},
        {{KEY_D}, ACTION_RIGHT},
        {{KEY_RIGHT}, ACTION_RIGHT},
        {{KEY_ESC}, ACTION_QUIT},
        {{KEY_O}, ACTION_QUIT},
        {{KEY_F5}, ACTION_NEXT_LEVEL},
        {{KEY_F6}, ACTION_EXTRA_LIFE},
        {{KEY_F12}, ACTION_END_GAME},
        {{KEY_P}, ACTION_NONE},  // pause is asked by pause_request, never reported
        {{KEY_B}, ACTION_NONE},
        // the first held in the order left, up, down, right, quit, F5, F6, F12
        {{KEY_D, KEY_A}, ACTION_LEFT},
        {{KEY_RIGHT, KEY_DOWN}, ACTION_DOWN},
        {{KEY_ESC, KEY_UP}, ACTION_UP},
        {{KEY_F12, KEY_ESC}, ACTION_QUIT},
        {{KEY_F12, KEY_F6, KEY_F5}, ACTION_NEXT_LEVEL},
        {{KEY_F12, KEY_F6}, ACTION_EXTRA_LIFE},
    };
    // The loop variable is a reference into the array, so the subtraction gives the row's index
    // for the failure message.
    for (const auto &c : cases)
        EXPECT_EQ(action_of(c.held), c.action) << "case " << (&c - cases);
    EXPECT_TRUE(pause_of({KEY_P}));
    EXPECT_FALSE(pause_of({KEY_A, KEY_ESC}));
}

TEST_F(Keys, BindingReplacesAnActionsDefaults)
{
    // One new key takes the place of both defaults, A and LEFT.
    bind(ACTION_LEFT, {"J"});
    EXPECT_EQ(action_of({KEY_J}), ACTION_LEFT);
    EXPECT_EQ(action_of({KEY_A}), ACTION_NONE);
    EXPECT_EQ(action_of({KEY_LEFT}), ACTION_NONE);
    EXPECT_EQ(action_of({KEY_W}), ACTION_UP);  // the others keep theirs

    bind(ACTION_PAUSE, {"SPACE", "ENTER"});
    EXPECT_TRUE(pause_of({KEY_SPACE}));
    EXPECT_TRUE(pause_of({KEY_ENTER}));
    EXPECT_FALSE(pause_of({KEY_P}));

    // a key bound to two actions gives the one read first
    bind(ACTION_QUIT, {"W"});
    // W is now in the lists of both up and quit. Up is read earlier, so it wins.
    EXPECT_EQ(action_of({KEY_W}), ACTION_UP);
    EXPECT_EQ(action_of({KEY_ESC}), ACTION_NONE);
}

TEST_F(Keys, BindingSkipsUnknownKeysAndActions)
{
    // The unknown name becomes -1 and is dropped, while Q after it is still bound.
    bind(ACTION_END_GAME, {"NOSUCHKEY", "Q"});
    EXPECT_EQ(action_of({KEY_Q}), ACTION_END_GAME);
    EXPECT_EQ(action_of({KEY_F12}), ACTION_NONE);

    // The digits are listed for a limit of 8: keys 1 to 8 fit, 9 and 0 are over. A change to
    // MAX_ACTION_KEYS needs this list and the two checks below changed with it.
    const int too_many[MAX_ACTION_KEYS + 2] = {key_by_name("1"), key_by_name("2"), key_by_name("3"),
                                               key_by_name("4"), key_by_name("5"), key_by_name("6"),
                                               key_by_name("7"), key_by_name("8"), key_by_name("9"),
                                               key_by_name("0")};
    set_action_keys(ACTION_DOWN, too_many, MAX_ACTION_KEYS + 2);
    EXPECT_EQ(action_of({KEY_8}), ACTION_DOWN);
    EXPECT_EQ(action_of({KEY_9}), ACTION_NONE);  // past MAX_ACTION_KEYS

    // Q still ends the game from the binding above, so the check after these calls would show if
    // either had taken it over.
    const int q = key_by_name("Q");
    set_action_keys(ACTION_PAD_BUTTON, &q, 1);  // no such row: nothing changes
    set_action_keys(ACTION_NONE, &q, 1);
    EXPECT_EQ(action_of({KEY_Q}), ACTION_END_GAME);

    // A count of zero leaves the action without keys; it does not bring the defaults back.
    set_action_keys(ACTION_LEFT, nullptr, 0);  // no keys at all
    EXPECT_EQ(action_of({KEY_A, KEY_LEFT}), ACTION_NONE);
}

TEST_F(Keys, BoundKeysNameEachKeyOnce)
{
    // bound_keys is not told the buffer's size, so the caller must bring room for MAX_KEYS
    // entries.
    std::vector<int> out(MAX_KEYS);
    const int n = bound_keys(out.data());
    std::set<std::string> names;
    for (int i = 0; i < n; ++i)
        names.insert(key_name(out[i]));
    const std::set<std::string> defaults = {"A", "LEFT", "W", "UP", "S", "DOWN", "D",
                                            "RIGHT", "ESC", "O", "F5", "F6", "F12", "P"};
    EXPECT_EQ(names, defaults);
    // The set hides repeats, so the count is compared too: a key reported twice would make n
    // larger than 14.
    EXPECT_EQ(n, static_cast<int>(defaults.size()));

    bind(ACTION_QUIT, {"W", "UP"});
    // Quit gives up two keys and gains two that up already has, so 14 becomes 12.
    const int after = bound_keys(out.data());
    EXPECT_EQ(after, static_cast<int>(defaults.size()) - 2);  // ESC and O gone, W and UP once
}

}  // namespace
