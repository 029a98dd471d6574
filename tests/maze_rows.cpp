#include "tests/maze_rows.h"

#include <gtest/gtest.h>

#include "game/game.h"

namespace {

unsigned char code_of(char c)
{
    switch (c) {
    case '#': return CELL_WALL;
    case '.': return CELL_DOT;
    case '@': return CELL_PELLET;
    case '=': return CELL_GATE;
    case '<':
    case '>': return CELL_EMPTY;
    default: ADD_FAILURE() << "not a map character: " << c; return CELL_WALL;
    }
}

}  // namespace

void set_maze_rows(Game *game, const char *const *rows)
{
    for (int r = 0; r < game->rows; ++r)
        for (int c = 0; c < game->cols; ++c)
            game->maze[r][c] = code_of(rows[r][c]);
}
