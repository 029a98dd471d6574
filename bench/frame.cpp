// What one frame of play costs: clear, maze, four ghosts, player, status row
// and flush, against the floor of one clear and one compare of the canvas.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/count_gfx.h"
#include "draw/canvas.h"
#include "draw/scene.h"
#include "draw/status.h"
#include "game/game.h"
#include "game/maze.h"
#include "draw/images.h"

namespace {

constexpr int COLS = 30;
constexpr int ROWS = 20;
constexpr int PIXELS = COLS * CELL_SIZE * ROWS * CELL_SIZE;

// Steps an actor's x by speed, wrapped at the edges as in play.
void step_x(std::int32_t *x, std::int32_t speed)
{
    *x += speed;
    if (*x >= COLS * CELL_SIZE)
        *x -= COLS * CELL_SIZE;
}

void BM_play_frame(benchmark::State &state)
{
    Game *game = new_game(COLS, ROWS);
    game->player.start_x = 14 * CELL_SIZE;
    game->player.start_y = 14 * CELL_SIZE;
    load_map(game, DOTWICK_BENCH_MAP);
    reset_actors(game);
    game->score = game->last_score = 12340;
    game->fright_timer = 0;
    game->player.dir = DIR_RIGHT;
    std::int32_t frame = 0;
    const long before = counted_pixels();
    for (auto _ : state) {
        ++frame;
        clear_canvas(game);
        draw_maze(game, frame);
        for (Ghost &ghost : game->ghosts) {
            step_x(&ghost.x, ghost.speed);
            draw_ghost(game, &ghost);
        }
        step_x(&game->player.x, 5);
        draw_player(game, &game->player, frame);
        game->score += 10;
        draw_status(game);
        flush_canvas(game);
    }
    state.counters["pixels_sent"] = benchmark::Counter(
        static_cast<double>(counted_pixels() - before) / static_cast<double>(state.iterations()));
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
    Game *game = new_game(COLS, ROWS);
    for (auto _ : state) {
        clear_canvas(game);
        benchmark::ClobberMemory();
    }
    delete_game(game);
}
BENCHMARK(BM_clear_canvas);

void BM_draw_maze(benchmark::State &state)
{
    Game *game = new_game(COLS, ROWS);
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
