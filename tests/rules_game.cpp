/*
 * Prepares a game with a known maze and no leftovers from an earlier test. Map characters are
 * translated by the game's own map_char_code, and the actors are placed once the maze and the
 * start are set.
 */
#include "tests/rules_game.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "tests/fake_gfx.h"
#include "tests/scripted_random.h"

namespace {

// The cell code of a map character; any other character fails the test.
unsigned char code_of(char c)
{
    const int code = map_char_code(static_cast<unsigned char>(c));
    if (code < 0) {
        ADD_FAILURE() << "not a map character: " << c;
        return CELL_WALL;
    }
    return static_cast<unsigned char>(code);
}

}  // namespace

void set_maze_rows(Game *game, const char *const *rows)
{
    // rows must hold game->rows strings of at least game->cols characters each.
    for (int r = 0; r < game->rows; ++r)
        for (int c = 0; c < game->cols; ++c)
            game->maze[r][c] = code_of(rows[r][c]);
}

Game *new_rules_game(const char *const *rows, std::int32_t start_x, std::int32_t start_y)
{
    fake::reset();
    // With an empty script, any random_draw fails the test until numbers are scripted.
    draws::script({});
    quit = 0;
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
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
