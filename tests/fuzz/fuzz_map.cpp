// Fuzzing the map reader and the wrapping cell lookup. The whole input is
// read as a map file, straight from memory, into a maze that persists from
// input to input, as the game's maze persists from level to level; the last
// 8 bytes also give a pixel position for the lookup. Any broken rule traps.
//
// The checks here are built without the fuzzer's coverage (see
// CMakeLists.txt): their loops would only add counters that every input
// sets alike and slow each run.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/maze.h"
#include "gfx/system.h"
#include "util/memory.h"

// The door of the reader's lines (util/text.cpp) reaches the layer's notice,
// which the map reader never asks for.
void show_notice(const char *, int) {}

namespace {

constexpr std::int32_t COLS = 30;
constexpr std::int32_t ROWS = 20;
// A start no marker can give (markers give whole cells), set before each
// read, so that a changed start shows that a marker was read.
constexpr std::int32_t UNSET_X = 15;
constexpr std::int32_t UNSET_Y = 12;

// Positions at and around the edges and the ends of the integer range.
constexpr std::int32_t EDGES[] = {INT32_MIN, INT32_MIN + 1, -601, -600, -1, 0, 599, 600, INT32_MAX};

constexpr const char *NAME = "fuzz-input";  // the path the reader's messages name

Game *game;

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
}

// Reads the input as a map file held in memory (the empty input too: the
// stream then needs a buffer, though it reads none of it).
void read_input(const std::uint8_t *data, std::size_t size)
{
    static std::uint8_t empty[1];
    std::FILE *file = fmemopen(const_cast<std::uint8_t *>(size > 0 ? data : empty), size, "rb");
    require(file != nullptr);
    read_map(game, file, NAME);
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!game)
        make_game();
    game->player.start_x = UNSET_X;
    game->player.start_y = UNSET_Y;
    read_input(data, size);

    std::int32_t dots = 0;
    for (std::int32_t r = 0; r < ROWS; ++r)
        for (std::int32_t c = 0; c < COLS; ++c) {
            require(legal_code(game->maze[r][c]));
            dots += game->maze[r][c] == CELL_DOT;
        }
    require(count_dots(game) == dots);

    const std::int32_t sx = game->player.start_x;
    const std::int32_t sy = game->player.start_y;
    if (sx != UNSET_X || sy != UNSET_Y) {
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
