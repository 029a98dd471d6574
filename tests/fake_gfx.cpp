// The tests' graphics layer: a watcher of the null layer that records what
// the game asked of it and answers its polls from a script, and the folders
// of a player's files, pointed at a test's scratch folder.
#include "tests/fake_gfx.h"

#include <cstdio>
#include <cstring>

#include "gfx/gfx_null.h"

namespace {

unsigned char pixels[fake::HEIGHT][fake::WIDTH];
std::vector<fake::Event> event_log;
std::vector<int> script;
// Index of the next code to hand out; once it equals the script's size, polls fall back to held.
std::size_t script_pos = 0;
int held = 0;
std::vector<int> pause_script;
std::size_t pause_pos = 0;
int pause_calls = 0;
long pixel_count = 0;
std::vector<fake::PixelCall> pixel_calls_made;
std::vector<fake::Notice> notices_shown;
DisplayOptions options_taken = {1, 0, 0};
std::vector<fake::Binding> bindings_made;
// Left alone by reset, so a window made before a reset and destroyed after it still balances to
// zero.
int windows = 0;
int holding = 0;  // hold_window calls not yet released
int hold_count = 0;
long unheld_count = 0;
std::string places;
std::string note;

void clear_pixels() { std::memset(pixels, 0, sizeof pixels); }

void took_options(const DisplayOptions *options) { options_taken = *options; }

void took_note(const char *text) { note = text; }

void window_made(int, int)
{
    // All windows share the one pixel record, so making another window also blackens what was
    // drawn in the first.
    clear_pixels();
    ++windows;
}

void window_gone() { --windows; }

void pixel_set(int x, int y, int on)
{
    // Counted and logged before the bounds check, so a pixel set outside the record still shows in
    // the counts and the log.
    ++pixel_count;
    if (holding == 0)
        ++unheld_count;
    pixel_calls_made.push_back({x, y, on});
    // The check keeps the write inside the array. Any nonzero colour is stored as 1, while the log
    // keeps the value as given.
    if (x >= 0 && y >= 0 && x < fake::WIDTH && y < fake::HEIGHT)
        pixels[y][x] = on ? 1 : 0;
}

void window_held()
{
    ++holding;
    ++hold_count;
}

void window_released() { --holding; }

void sign_shown(int paused) { event_log.push_back({fake::Event::SIGN, paused}); }

int next_action()
{
    // With script {4, 8} and held 2, successive polls return 4, 8, 2, 2 and so on; the position
    // stops at the script's size.
    const int code = script_pos < script.size() ? script[script_pos++] : held;
    event_log.push_back({fake::Event::POLL, code});
    return code;
}

void keys_bound(int action, const int *keys, int count)
{
    // The key numbers are copied, so the record does not depend on the caller's array afterwards.
    bindings_made.push_back({action, std::vector<int>(keys, keys + count)});
}

int next_pause_request()
{
    // Looks are counted even when the script is used up and the answer is PAUSE_NONE.
    ++pause_calls;
    return pause_pos < pause_script.size() ? pause_script[pause_pos++] : PAUSE_NONE;
}

void notice_shown(const char *text, int is_error) { notices_shown.push_back({text, is_error}); }

void slept(int ms) { event_log.push_back({fake::Event::DELAY, ms}); }

std::vector<std::int32_t> seeds_to_deal;
std::size_t seeds_dealt = 0;

int seed_dealt(std::int32_t *seed)
{
    // With no seed left, *seed is not written and 0 tells the caller that none was dealt.
    if (seeds_dealt >= seeds_to_deal.size())
        return 0;
    *seed = seeds_to_deal[seeds_dealt++];
    return 1;
}

// The entries are matched to the watcher's fields by position, so their order must follow the
// struct's declaration.
const NullWatcher RECORDER = {
    took_options, took_note, window_made, window_gone, pixel_set, window_held, window_released,
    clear_pixels, sign_shown, next_action, keys_bound, next_pause_request, notice_shown, slept, seed_dealt,
};

// Watching starts before main, so that a test that never resets is recorded too.
[[maybe_unused]] const bool watching = (watch_null_layer(&RECORDER), true);

}  // namespace

namespace fake {

void reset()
{
    clear_pixels();
    event_log.clear();
    script.clear();
    script_pos = 0;
    held = 0;
    pause_script.clear();
    pause_pos = 0;
    pause_calls = 0;
    pixel_count = 0;
    pixel_calls_made.clear();
    notices_shown.clear();
    options_taken = {1, 0, 0};
    bindings_made.clear();
    // A hold still open here is forgotten, so its later release takes the count to -1.
    holding = 0;
    hold_count = 0;
    unheld_count = 0;
    places.clear();
    note.clear();
    seeds_to_deal.clear();
    seeds_dealt = 0;
    gfx_unlock_file();
    // Registers the recorder again, in case a test has set another watcher since.
    watch_null_layer(&RECORDER);
}

void script_actions(const std::vector<int> &codes)
{
    // Replaces what was left of the old script; the held code and the event log stay as they are.
    script = codes;
    script_pos = 0;
}

void hold_action(int code) { held = code; }

void script_pause_requests(const std::vector<int> &requests)
{
    pause_script = requests;
    pause_pos = 0;
}

int pause_looks() { return pause_calls; }

void deal_seeds(const std::vector<std::int32_t> &seeds)
{
    seeds_to_deal = seeds;
    seeds_dealt = 0;
}

int pixel(int x, int y)
{
    // Outside the record the answer is 0, the same as for a black pixel.
    if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT)
        return 0;
    return pixels[y][x];
}

// A reference to the live log: later polls, sleeps and signs extend it and reset empties it, so
// copy it to compare before and after.
const std::vector<Event> &events() { return event_log; }

std::vector<int> delays()
{
    std::vector<int> out;
    for (const Event &e : event_log)
        if (e.kind == Event::DELAY)
            out.push_back(e.value);
    return out;
}

long pixel_calls() { return pixel_count; }

const std::vector<PixelCall> &pixel_log() { return pixel_calls_made; }

int live_windows() { return windows; }

const std::vector<Notice> &notices() { return notices_shown; }

const DisplayOptions &display_options() { return options_taken; }

int holds() { return hold_count; }

int holds_open() { return holding; }

long unheld_pixel_calls() { return unheld_count; }

// An empty folder stays empty, since adding the separator would turn it into the root folder;
// "scratch" becomes "scratch/".
void use_places(const std::string &folder) { places = folder.empty() ? "" : folder + "/"; }

const std::string &title_note() { return note; }

const std::vector<Binding> &bindings() { return bindings_made; }

}  // namespace fake

// The folders of a player's files: the scratch folder use_places named.
std::string gfx_data_folder() { return places; }

std::string gfx_config_folder() { return places; }
