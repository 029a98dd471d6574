/*
 * Builds a game on a maze drawn as text, for tests that need a known board. The shared fakes and
 * quit are cleared first, then the maze is filled cell by cell, and the actors are placed last.
 */
#include "tests/maze_rows.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "tests/fake_gfx.h"
#include "tests/scripted_draws.h"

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
    // The failure is not fatal; a wall fills the cell so that the remaining cells are still
    // checked.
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

Game *new_rules_game(const char *const *rows, std::int32_t start_x, std::int32_t start_y)
{
    fake::reset();
    draws::script({});
    quit = 0;
    Game *game = new_game(30, 20);
    set_maze_rows(game, rows);
    game->fright_timer = 0;
    game->fright_frames = 200;
    game->player.start_x = start_x;
    game->player.start_y = start_y;
    reset_actors(game);
    return game;
}

void delete_rules_game(Game *game)
{
    delete_game(game);
    quit = 0;
}
