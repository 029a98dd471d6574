// The frame benchmark's graphics layer: windows that only count the pixels
// they are sent. Nothing is shown and no key is ever held.
#include "bench/count_gfx.h"

#include <cstdio>
#include <cstdlib>

// Calls to this layer return at once with a neutral answer; window_pixel adds to a total that
// counted_pixels reads back. The total is never set back to zero, so the cost of some work is the
// difference between two readings.
struct BITMAP {
    int width;
    int height;
};

namespace {

long pixel_count = 0;

}  // namespace

long counted_pixels() { return pixel_count; }

const char *program_name() { return "bench_frame"; }

void show_notice(const char *text, int is_error) { std::fputs(text, is_error ? stderr : stdout); }

void gfx_set_options(const DisplayOptions *) {}

void gfx_reraise_signal() {}

int gfx_init() { return 0; }

void gfx_exit() {}

BITMAP *new_window(const char *, int width, int height, int, int)
{
    static BITMAP window;
    // Each call overwrites the one static window, so an earlier pointer sees the new size, and
    // destroy_window has nothing to free.
    window = BITMAP{width, height};
    return &window;
}

void destroy_window(BITMAP *) {}

void window_pixel(BITMAP *window, int, int, int)
{
    // A null window counts nothing; position and colour don't matter.
    if (window)
        ++pixel_count;
}

void hold_window(BITMAP *) {}

void release_window(BITMAP *) {}

void clear_window(BITMAP *) {}

void window_line(BITMAP *, int, int, int, int, int) {}

void gfx_delay(int) { std::fflush(stdout); }

int save_window(BITMAP *, const char *) { return 0; }

void fatal(const char *message)
{
    std::printf("\nError - %s\n", message);
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

int read_action() { return ACTION_NONE; }

int pause_request() { return PAUSE_NONE; }

void show_paused(BITMAP *, int) {}
