// The null graphics layer: the whole face doing nothing, but for the names
// it knows (gfx_null_names.cpp) and a player's files, which are the
// platform's own calls (gfx/places.h). No display opens, no key is ever
// held, no pad is found and sleeps return at once; windows are plain
// records that count the pixels they are sent. A watcher may hear every
// call. For benchmarks, for tools that run the game without a display, for
// the tests' recording double, and as where a port to a new platform starts.
#include "gfx/gfx_null.h"

#include <cstdio>
#include <cstdlib>

#include "gfx/places.h"

// Nothing outside asks the null layer to quit; a wait for the lock reads it.
std::atomic<int> quit_asked{0};

// A window: its size, which nothing reads.
struct BITMAP {
    int width;
    int height;
};

namespace {

long pixel_count = 0;
const NullWatcher *watcher = nullptr;

}  // namespace

long null_pixels_sent() { return pixel_count; }

void watch_null_layer(const NullWatcher *w) { watcher = w; }

// ---------------------------------------------------------------- display

void gfx_set_options(const DisplayOptions *options)
{
    if (watcher && watcher->set_options)
        watcher->set_options(options);
}

void gfx_set_title_note(const char *note)
{
    if (watcher && watcher->set_title_note)
        watcher->set_title_note(note);
}

BITMAP *new_window(const char *, int width, int height, int, int)
{
    static BITMAP window;
    window = BITMAP{width, height};
    if (watcher && watcher->new_window)
        watcher->new_window(width, height);
    return &window;
}

void destroy_window(BITMAP *window)
{
    if (window && watcher && watcher->destroy_window)
        watcher->destroy_window();
}

void window_pixel(BITMAP *window, int x, int y, int on)
{
    if (!window)
        return;
    ++pixel_count;
    if (watcher && watcher->window_pixel)
        watcher->window_pixel(x, y, on);
}

void hold_window(BITMAP *window)
{
    if (window && watcher && watcher->hold_window)
        watcher->hold_window();
}

void release_window(BITMAP *window)
{
    if (window && watcher && watcher->release_window)
        watcher->release_window();
}

void clear_window(BITMAP *window)
{
    if (window && watcher && watcher->clear_window)
        watcher->clear_window();
}

void window_line(BITMAP *, int, int, int, int, int) {}

// Nothing is saved: there is no picture to save.
int save_window(BITMAP *, const char *) { return 0; }

void show_paused(BITMAP *, int paused)
{
    if (watcher && watcher->show_paused)
        watcher->show_paused(paused);
}

// ---------------------------------------------------------------- input

int read_action() { return watcher && watcher->read_action ? watcher->read_action() : ACTION_NONE; }

void bind_action_keys(int action, const int *keys, int count)
{
    if (watcher && watcher->bind_action_keys)
        watcher->bind_action_keys(action, keys, count);
}

int pause_request() { return watcher && watcher->pause_request ? watcher->pause_request() : PAUSE_NONE; }

// ---------------------------------------------------------------- system

int gfx_init() { return 0; }

void gfx_exit() {}

void gfx_reraise_signal() {}

const char *program_name() { return "dotwick"; }

void show_notice(const char *text, int is_error)
{
    if (watcher && watcher->show_notice)
        watcher->show_notice(text, is_error);
    else
        std::fputs(text, is_error ? stderr : stdout);
}

void gfx_delay(int ms)
{
    std::fflush(stdout);
    if (watcher && watcher->delay)
        watcher->delay(ms);
}

void fatal(const char *message)
{
    std::printf("\nError - %s\n", message);
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

// ---------------------------------------------------------------- games

int gfx_keeps_games() { return 0; }

void gfx_offer_game(const unsigned char *, int) {}

int gfx_watch_speed(int asked) { return asked; }

int gfx_dealt_seed(std::int32_t *seed) { return watcher && watcher->dealt_seed ? watcher->dealt_seed(seed) : 0; }
