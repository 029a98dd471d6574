// A plain implementation of the graphics layer over a memory buffer.
#include "tests/fake_gfx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

struct BITMAP {
    int width;
    int height;
};

namespace {

unsigned char pixels[fake::HEIGHT][fake::WIDTH];
std::vector<fake::Event> event_log;
std::vector<int> script;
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
int windows = 0;
int holding = 0;  // hold_window calls not yet released
int hold_count = 0;
long unheld_count = 0;
std::string places;
int lock_fd = -1;
int lock_count = 0;
std::string note;

}  // namespace

namespace fake {

void reset()
{
    std::memset(pixels, 0, sizeof pixels);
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
    holding = 0;
    hold_count = 0;
    unheld_count = 0;
    places.clear();
    lock_count = 0;
    note.clear();
    gfx_unlock_file();
}

void script_actions(const std::vector<int> &codes)
{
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

int pixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT)
        return 0;
    return pixels[y][x];
}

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

void use_places(const std::string &folder) { places = folder.empty() ? "" : folder + "/"; }

int locks_taken() { return lock_count; }

bool lock_held() { return lock_fd >= 0; }

const std::string &title_note() { return note; }

const std::vector<Binding> &bindings() { return bindings_made; }

}  // namespace fake

void gfx_set_options(const DisplayOptions *options) { options_taken = *options; }

const char *program_name() { return "dotwick"; }

void show_notice(const char *text, int is_error) { notices_shown.push_back({text, is_error}); }

int gfx_init() { return 0; }

void gfx_exit() {}

void gfx_reraise_signal() {}

BITMAP *new_window(const char *, int width, int height, int, int)
{
    static BITMAP window;
    window = BITMAP{width, height};
    std::memset(pixels, 0, sizeof pixels);
    ++windows;
    return &window;
}

void destroy_window(BITMAP *window)
{
    if (window)
        --windows;
}

void window_pixel(BITMAP *window, int x, int y, int on)
{
    if (!window)
        return;
    ++pixel_count;
    if (holding == 0)
        ++unheld_count;
    pixel_calls_made.push_back({x, y, on});
    if (x >= 0 && y >= 0 && x < fake::WIDTH && y < fake::HEIGHT)
        pixels[y][x] = on ? 1 : 0;
}

void hold_window(BITMAP *window)
{
    if (!window)
        return;
    ++holding;
    ++hold_count;
}

void release_window(BITMAP *window)
{
    if (window)
        --holding;
}

void clear_window(BITMAP *window)
{
    if (window)
        std::memset(pixels, 0, sizeof pixels);
}

void window_line(BITMAP *, int, int, int, int, int) {}

void gfx_delay(int ms)
{
    std::fflush(stdout);
    event_log.push_back({fake::Event::DELAY, ms});
}

int save_window(BITMAP *, const char *) { return 0; }

void fatal(const char *message)
{
    std::printf("\nError - %s\n", message);
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

int read_action()
{
    int code = script_pos < script.size() ? script[script_pos++] : held;
    event_log.push_back({fake::Event::POLL, code});
    return code;
}

// key_by_name is the layer's own (gfx/keys.cpp): the names are the same.
void bind_action_keys(int action, const int *keys, int count)
{
    bindings_made.push_back({action, std::vector<int>(keys, keys + count)});
}

int pause_request()
{
    ++pause_calls;
    return pause_pos < pause_script.size() ? pause_script[pause_pos++] : PAUSE_NONE;
}

std::string gfx_data_folder() { return places; }

std::string gfx_config_folder() { return places; }

// A real lock, as on the player's machine: tests run two writers.
int gfx_lock_file(const char *path)
{
    gfx_unlock_file();
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    lock_fd = fd;
    ++lock_count;
    return 0;
}

void gfx_unlock_file()
{
    if (lock_fd >= 0)
        close(lock_fd);
    lock_fd = -1;
}

int gfx_sync_file(std::FILE *file) { return std::fflush(file) == 0 ? fsync(fileno(file)) : -1; }

int gfx_replace_file(const char *from, const char *to) { return std::rename(from, to); }

void gfx_set_title_note(const char *text) { note = text; }

int gfx_keeps_games() { return 0; }

void gfx_offer_game(const unsigned char *, int) {}

int gfx_watch_speed(int asked) { return asked; }

void show_paused(BITMAP *, int paused) { event_log.push_back({fake::Event::SIGN, paused}); }
