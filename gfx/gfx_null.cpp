// The null graphics layer: the whole face of gfx/gfx.h, doing nothing. No
// display opens, no key is ever held, no pad is found and sleeps return at
// once; windows are plain records that count the pixels they are sent. For
// benchmarks, for tools that run the game without a display, and as where a
// port to a new platform starts.
#include "gfx/gfx_null.h"

#include <cstdio>
#include <cstdlib>

// A window: its size, which nothing reads.
struct BITMAP {
    int width;
    int height;
};

namespace {

long pixel_count = 0;

}  // namespace

long null_pixels_sent() { return pixel_count; }

void gfx_set_options(const DisplayOptions *) {}

const char *program_name() { return "dotwick"; }

void show_notice(const char *text, int is_error) { std::fputs(text, is_error ? stderr : stdout); }

int gfx_init() { return 0; }

void gfx_exit() {}

void gfx_reraise_signal() {}

BITMAP *new_window(const char *, int width, int height, int, int)
{
    static BITMAP window;
    window = BITMAP{width, height};
    return &window;
}

void destroy_window(BITMAP *) {}

void window_pixel(BITMAP *window, int, int, int)
{
    if (window)
        ++pixel_count;
}

void hold_window(BITMAP *) {}

void release_window(BITMAP *) {}

void clear_window(BITMAP *) {}

void window_line(BITMAP *, int, int, int, int, int) {}

void gfx_delay(int) { std::fflush(stdout); }

// Nothing is saved: there is no picture to save.
int save_window(BITMAP *, const char *) { return 0; }

void fatal(const char *message)
{
    std::printf("\nError - %s\n", message);
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

int read_action() { return ACTION_NONE; }

// The null layer knows no key by name.
int key_by_name(const char *) { return -1; }

void bind_action_keys(int, const int *, int) {}

int keys_of_action(int, int *) { return 0; }

int pause_request() { return PAUSE_NONE; }

void show_paused(BITMAP *, int) {}

// No folder for a player's files: nothing is kept.
std::string gfx_data_folder() { return ""; }

std::string gfx_config_folder() { return ""; }

int gfx_lock_file(const char *) { return 0; }

void gfx_unlock_file() {}

int gfx_sync_file(std::FILE *file) { return std::fflush(file); }

int gfx_replace_file(const char *from, const char *to) { return std::rename(from, to); }

void gfx_set_title_note(const char *) {}

int gfx_keeps_games() { return 0; }

void gfx_offer_game(const unsigned char *, int) {}

int gfx_watch_speed(int asked) { return asked; }
