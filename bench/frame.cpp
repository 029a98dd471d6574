// What one frame of play costs: the game's own play_frame (input, fright
// count-down, maze, four ghosts, player, status row, flush) on the shipped
// map, against the floor of one clear and one compare of the canvas.
#include <benchmark/benchmark.h>

#include <cstring>

#include "draw/canvas.h"
#include "draw/scene.h"
#include "game/game.h"
#include "game/maze.h"
#include "game/play.h"
#include "gfx/gfx_null.h"

namespace {

constexpr int PIXELS = PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT;

// A game on the bench map as a level starts it, without the level's picture and pause.
void begin_level(Game *game)
{
    reset_game(game);
    game->player.start_x = 14 * CELL_SIZE;
    game->player.start_y = 14 * CELL_SIZE;
    load_map(game, DOTWICK_BENCH_MAP);
    game->fright_timer = 0;
    game->fright_frames = 200;
    game->frame_delay = 0;
    reset_actors(game);
}

// Frames of play: no key is held, so the player runs left to a wall and the
// ghosts, on the scripted draws, hunt it; a lost game starts again.
void BM_play_frame(benchmark::State &state)
{
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    begin_level(game);
    std::int32_t frame = 0;
    long restarts = 0;
    const long before = null_pixels_sent();
    for (auto _ : state) {
        play_frame(game, ++frame);
        if (game->game_over || game->level_done || quit) {
            state.PauseTiming();
            begin_level(game);
            quit = 0;
            ++restarts;
            state.ResumeTiming();
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["pixels_sent"] = benchmark::Counter(static_cast<double>(null_pixels_sent() - before) / frames);
    state.counters["restarts"] = benchmark::Counter(static_cast<double>(restarts));
    delete_game(game);
}
BENCHMARK(BM_play_frame);

// The least a frame can cost: clearing the canvas and comparing it whole.
void BM_floor_clear_and_compare(benchmark::State &state)
{
    static unsigned char canvas[PIXELS];
    static unsigned char shown[PIXELS];
    for (auto _ : state) {
        std::memset(canvas, 0, sizeof canvas);
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(std::memcmp(canvas, shown, sizeof canvas));
    }
}
BENCHMARK(BM_floor_clear_and_compare);

// The parts of a frame that cost most: clearing the canvas, and the maze.
void BM_clear_canvas(benchmark::State &state)
{
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    for (auto _ : state) {
        clear_canvas(game);
        benchmark::ClobberMemory();
    }
    delete_game(game);
}
BENCHMARK(BM_clear_canvas);

void BM_draw_maze(benchmark::State &state)
{
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    load_map(game, DOTWICK_BENCH_MAP);
    std::int32_t frame = 0;
    for (auto _ : state) {
        draw_maze(game, ++frame);
        benchmark::ClobberMemory();
    }
    delete_game(game);
}
BENCHMARK(BM_draw_maze);

}  // namespace

BENCHMARK_MAIN();
