// What a full repaint costs through the real graphics layer: every one of
// the 240,000 pixels changed, sent into an Allegro memory bitmap, against
// a bare putpixel loop over the same pixels.
#include <benchmark/benchmark.h>

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

#include "draw/canvas.h"
#include "game/game.h"
#include "gfx/display.h"

namespace {

constexpr int W = PLAYFIELD_WIDTH;
constexpr int H = PLAYFIELD_HEIGHT;

BITMAP *target = nullptr;

// flush_canvas with canvas and shown opposite everywhere: after the exchange
// they are opposite again, so every flush repaints the whole window.
void BM_repaint_flush(benchmark::State &state)
{
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    game->window = target;
    fill_map(game->canvas, W, H, 1);
    fill_map(game->shown, W, H, 0);
    for (auto _ : state)
        flush_canvas(game);
    game->window = nullptr;  // the bitmap is the benchmark's
    delete_game(game);
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_repaint_flush);

// Every pixel through window_pixel, white and black in turn.
void BM_repaint_window_pixel(benchmark::State &state)
{
    int on = 0;
    for (auto _ : state) {
        on = !on;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                window_pixel(target, x, y, on);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_repaint_window_pixel);

// The same pixels with Allegro's putpixel and the colours made beforehand.
void BM_bare_putpixel(benchmark::State &state)
{
    const int colours[2] = {makecol(0, 0, 0), makecol(255, 255, 255)};
    int on = 0;
    for (auto _ : state) {
        on = !on;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                putpixel(target, x, y, colours[on]);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_bare_putpixel);

// As the bare loop, but making the colour for every pixel, as window_pixel
// does: what separates the two.
void BM_putpixel_makecol(benchmark::State &state)
{
    int on = 0;
    for (auto _ : state) {
        on = !on;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                putpixel(target, x, y, on ? makecol(255, 255, 255) : makecol(0, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_putpixel_makecol);

}  // namespace

int main(int argc, char **argv)
{
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return 1;
    set_color_depth(32);
    target = create_bitmap(W, H);
    if (!target)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroy_bitmap(target);
    allegro_exit();
    return 0;
}
