// The game record: making, freeing and resetting it, and placing the actors.
#include "game/game.h"

#include <cstdio>

#include "game/maze.h"
#include "gfx/display.h"
#include "util/text.h"

// Adds a window and two pixel maps to the record from new_maze_game, and releases them again.
// Making a game also resets its counters, but placing the actors is a separate call, which
// lose_life in ghost.cpp repeats after each lost life.
std::int32_t quit = 0;

Game *new_game(std::int32_t cols, std::int32_t rows)
{
    Game *game = new_maze_game(cols, rows);
    game->window = new_window(GAME_TITLE, cols * CELL_SIZE, rows * CELL_SIZE, 10, 20);
    game->canvas = new_map(cols * CELL_SIZE, rows * CELL_SIZE);
    game->shown = new_map(cols * CELL_SIZE, rows * CELL_SIZE);
    fill_map(game->canvas, cols * CELL_SIZE, rows * CELL_SIZE, 0);
    fill_map(game->shown, cols * CELL_SIZE, rows * CELL_SIZE, 0);
    reset_game(game);
    return game;
}

void delete_game(Game *game)
{
    if (!game) {
        say(SAY_ERROR, "Don't pass NULL to delete_game\n");
        return;
    }
    destroy_window(game->window);
    // Must come before delete_maze_game, since the pixel height is worked out from game->rows.
    delete_map(game->canvas, game->rows * CELL_SIZE);
    delete_map(game->shown, game->rows * CELL_SIZE);
    delete_maze_game(game);
}

// Leaves high_score, the fright timer and the actors as they were.
void reset_game(Game *game)
{
    game->score = 0;
    game->last_score = 0;
    game->lives = 3;
    game->level = 0;
    game->game_over = 0;
    game->level_done = 0;
}

void place_ghost(Ghost *ghost, std::int32_t col, std::int32_t row, std::int32_t speed)
{
    // Column 9 with 20-pixel cells gives x 180, a whole cell, so steer_ghost can decide at once.
    ghost->x = ghost->home_x = col * CELL_SIZE;
    ghost->y = ghost->home_y = row * CELL_SIZE;
    ghost->dir = DIR_NONE;
    ghost->state = GHOST_HUNTING;
    ghost->speed = speed;
}

void place_player(Player *player)
{
    // start_x and start_y must already be set.
    player->x = player->start_x;
    player->y = player->start_y;
    player->dir = DIR_LEFT;
}

void reset_actors(Game *game)
{
    place_player(&game->player);
    for (int i = 0; i < GHOST_COUNT; ++i)
        place_ghost(&game->ghosts[i], GHOST_STARTS[i].col, GHOST_STARTS[i].row, GHOST_STARTS[i].speed);
}
