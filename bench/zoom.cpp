// What a zoomed display costs: the flush of a level-start picture (the maze
// of the shipped map and the status row, on a black window) through the
// real window_pixel, at zoom 1, 3 and 8. The window is a sub-bitmap of a
// memory bitmap of the display's size; zoomed, every changed pixel is also
// drawn as one N x N block on a memory bitmap N times as large, as it is on
// the screen in the programs.
#include <benchmark/benchmark.h>

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

#include "draw/canvas.h"
#include "draw/scene.h"
#include "draw/status.h"
#include "game/game.h"
#include "game/maze.h"
#include "gfx/display.h"
#include "gfx/zoom.h"

namespace {

constexpr int COLS = 30;
constexpr int ROWS = 20;
constexpr int W = COLS * CELL_SIZE;
constexpr int H = ROWS * CELL_SIZE;

// Pixels of the picture that are white: what each flush sends.
long white_pixels(const Game *game)
{
    long n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            n += game->canvas[y][x] != 0;
    return n;
}

// The level-start picture against a black window: after each flush the two
// canvases are exchanged, so the next flush sends the same pixels back.
void BM_flush_level_start(benchmark::State &state)
{
    const int zoom = static_cast<int>(state.range(0));
    BITMAP *picture = create_bitmap(W, H);
    BITMAP *target = zoom > 1 ? create_bitmap(W * zoom, H * zoom) : nullptr;
    BITMAP *window = create_sub_bitmap(picture, 0, 0, W, H);
    if (!picture || (zoom > 1 && !target) || !window) {
        state.SkipWithError("no memory bitmap");
        return;
    }
    clear_to_color(picture, 0);
    if (target) {
        clear_to_color(target, 0);
        show_zoomed(picture, target, zoom, 0, 0);
    }

    Game *game = new_game(COLS, ROWS);
    game->window = window;
    load_map(game, DOTWICK_BENCH_MAP);
    clear_canvas(game);
    draw_maze(game, 0);
    draw_status(game);
    const long sent = white_pixels(game);
    for (auto _ : state)
        flush_canvas(game);
    state.counters["pixels_sent"] = benchmark::Counter(static_cast<double>(sent));
    state.SetItemsProcessed(state.iterations() * sent);

    game->window = nullptr;  // the bitmaps are the benchmark's
    delete_game(game);
    show_zoomed(nullptr, nullptr, 1, 0, 0);
    destroy_bitmap(window);
    if (target)
        destroy_bitmap(target);
    destroy_bitmap(picture);
}
BENCHMARK(BM_flush_level_start)->Arg(1)->Arg(3)->Arg(8);

}  // namespace

int main(int argc, char **argv)
{
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return 1;
    set_color_depth(32);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    allegro_exit();
    return 0;
}
