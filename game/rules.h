// The fixed numbers of the playfield that the game, the map checker and the
// tests all judge by: its size, cells and their codes, the map alphabet, directions,
// the ghosts' homes, the gate rule and the status row's extent. Plain
// integers and pixel positions; this header includes nothing of the game.
#pragma once

#include <cstdint>

constexpr std::int32_t CELL_SIZE = 20;  // pixels on each side of a maze cell
constexpr std::int32_t HALF_CELL = CELL_SIZE / 2;  // from a cell's edge to its middle

// The playfield: 30 x 20 cells, 600 x 400 pixels.
constexpr std::int32_t PLAYFIELD_COLS = 30;
constexpr std::int32_t PLAYFIELD_ROWS = 20;
constexpr std::int32_t PLAYFIELD_WIDTH = PLAYFIELD_COLS * CELL_SIZE;
constexpr std::int32_t PLAYFIELD_HEIGHT = PLAYFIELD_ROWS * CELL_SIZE;

// Maze cell codes. A cell is open when its code is CELL_OPEN_MAX or below.
enum Cell : unsigned char {
    CELL_EMPTY = 0,
    CELL_DOT = 1,
    CELL_PELLET = 3,
    CELL_OPEN_MAX = 15,
    CELL_WALL = 16,
    CELL_GATE = 17,
};

// True when actors may enter a cell with this code.
constexpr bool cell_open(int code) { return code <= CELL_OPEN_MAX; }

// The cell code of a map character, or -1 for a byte the reader skips.
constexpr int map_char_code(int c)
{
    switch (c) {
    case '#': return CELL_WALL;
    case '.': return CELL_DOT;
    case '@': return CELL_PELLET;
    case '=': return CELL_GATE;
    case '<':
    case '>': return CELL_EMPTY;
    default: return -1;
    }
}

// The map files, one a level in turn (the level modulo their count), read
// from the working directory or the folder that --maps names. The build
// reads its list of shipped maps from this line (cmake/maps.cmake).
constexpr const char *MAP_FILE_NAMES[] = {"map00.txt", "map01.txt", "map02.txt"};
constexpr std::int32_t MAP_FILE_COUNT = sizeof MAP_FILE_NAMES / sizeof MAP_FILE_NAMES[0];

// True for the two start markers, which leave their cell empty.
constexpr bool is_start_marker(int c) { return c == '<' || c == '>'; }

// v folded into 0 .. n - 1, as repeated adding or taking of n would; n > 0.
constexpr std::int32_t fold(std::int32_t v, std::int32_t n)
{
    v %= n;
    return v < 0 ? v + n : v;
}

// Direction bits; an exit mask is a set of them.
enum Dir : std::int32_t {
    DIR_NONE = 0,
    DIR_LEFT = 1,
    DIR_RIGHT = 2,
    DIR_UP = 4,
    DIR_DOWN = 8,
};

// Where the player starts on a map without a start marker: cell (15, 12).
constexpr std::int32_t DEFAULT_START_COL = 15;
constexpr std::int32_t DEFAULT_START_ROW = 12;

constexpr int GHOST_COUNT = 4;

// Home cell and speed of each ghost, in the order they move and are drawn.
struct GhostStart {
    std::int32_t col, row, speed;
};
// clang-format off
constexpr GhostStart GHOST_STARTS[GHOST_COUNT] = {
    {13, 9, 5}, {14, 11, 4}, {17, 9, 4}, {16, 11, 2},
};
// clang-format on

// The gate rule walks ghosts along columns to this row, then out along it.
constexpr std::int32_t GATE_ROW_Y = 200;
constexpr std::int32_t GATE_SPLIT_X = 320;

// The direction the gate rule gives a ghost at (x, y) on a gate cell: the row
// alone decides, walls are not looked at.
constexpr std::int32_t gate_rule_dir(std::int32_t x, std::int32_t y)
{
    if (y > GATE_ROW_Y)
        return DIR_UP;
    if (y < GATE_ROW_Y)
        return DIR_DOWN;
    return x < GATE_SPLIT_X ? DIR_LEFT : DIR_RIGHT;
}

// Where returning eyes look for a gate, from their top-left pixel, in the
// order they look, and the direction each sends them.
struct GateProbe {
    std::int32_t dx, dy, dir;
};
// clang-format off
constexpr GateProbe EYES_PROBES[4] = {
    {-HALF_CELL, HALF_CELL, DIR_LEFT}, {CELL_SIZE + HALF_CELL, HALF_CELL, DIR_RIGHT},
    {HALF_CELL, -HALF_CELL, DIR_UP},   {HALF_CELL, CELL_SIZE + HALF_CELL, DIR_DOWN},
};
// clang-format on

// The status row: 10 x 10 tiles over the top 10 pixels of row 0.
constexpr std::int32_t STATUS_TILE = 10;
constexpr std::int32_t STATUS_SCORE_UNITS_X = 60;   // seven score digits at 0 .. 60
constexpr std::int32_t STATUS_LIVES_X = 70;         // spare life i at 70 + 10 i
constexpr std::int32_t STATUS_LEVEL_UNITS_IN = 20;  // level units digit this far in from the right
// What the row commonly shows, for judging what a map puts under it: four
// spare lives after the score, a level number of up to three digits.
constexpr std::int32_t STATUS_COMMON_SPARE_LIVES = 4;
constexpr std::int32_t STATUS_COMMON_LEVEL_DIGITS = 3;
