// Fuzzing the map reader and the wrapping cell lookup. The whole input is
// written out as a map file and read into a maze that persists from input to
// input, as the game's maze persists from level to level; the last 8 bytes
// also give a pixel position for the lookup. Any broken rule traps.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/maze.h"
#include "util/memory.h"

namespace {

constexpr std::int32_t COLS = 30;
constexpr std::int32_t ROWS = 20;
constexpr std::int32_t DEFAULT_X = 15;  // the game's unaligned default start
constexpr std::int32_t DEFAULT_Y = 12;

// Positions at and around the edges and the ends of the integer range.
constexpr std::int32_t EDGES[] = {INT32_MIN, INT32_MIN + 1, -601, -600, -1, 0, 599, 600, INT32_MAX};

Game *game;
char path[64];

void require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool legal_code(int code)
{
    return code == CELL_EMPTY || code == CELL_DOT || code == CELL_PELLET || code == CELL_WALL ||
           code == CELL_GATE;
}

// The lookup must land on the cell that plain wide arithmetic names.
void check_lookup(std::int32_t x, std::int32_t y)
{
    const std::int64_t width = COLS * CELL_SIZE;
    const std::int64_t height = ROWS * CELL_SIZE;
    const std::int64_t col = (x % width + width) % width / CELL_SIZE;
    const std::int64_t row = (y % height + height) % height / CELL_SIZE;
    require(map_cell(game, x, y) == &game->maze[row][col]);
}

void make_game()
{
    game = static_cast<Game *>(xmalloc(sizeof(Game)));
    *game = Game{};
    game->cols = COLS;
    game->rows = ROWS;
    game->maze = new_map(COLS, ROWS);
    fill_map(game->maze, COLS, ROWS, CELL_EMPTY);
    std::snprintf(path, sizeof path, "/tmp/dotwick-fuzz-%ld.map", static_cast<long>(getpid()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!game)
        make_game();
    std::FILE *file = std::fopen(path, "wb");
    require(file != nullptr);
    require(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    game->player.start_x = DEFAULT_X;
    game->player.start_y = DEFAULT_Y;
    load_map(game, path);

    std::int32_t dots = 0;
    for (std::int32_t r = 0; r < ROWS; ++r)
        for (std::int32_t c = 0; c < COLS; ++c) {
            require(legal_code(game->maze[r][c]));
            dots += game->maze[r][c] == CELL_DOT;
        }
    require(count_dots(game) == dots);

    const std::int32_t sx = game->player.start_x;
    const std::int32_t sy = game->player.start_y;
    if (sx != DEFAULT_X || sy != DEFAULT_Y) {
        require(sx % CELL_SIZE == 0 && sy % CELL_SIZE == 0);
        require(sx >= 0 && sx < COLS * CELL_SIZE && sy >= 0 && sy < ROWS * CELL_SIZE);
        require(game->maze[sy / CELL_SIZE][sx / CELL_SIZE] == CELL_EMPTY);
    }

    if (size >= 8) {
        std::int32_t x, y;
        std::memcpy(&x, data + size - 8, 4);
        std::memcpy(&y, data + size - 4, 4);
        check_lookup(x, y);
        check_lookup(y, x);
    }
    for (std::int32_t v : EDGES)
        check_lookup(v, v);
    return 0;
}
