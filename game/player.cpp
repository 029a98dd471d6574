// The player: keys turned into turns and game effects, steps, wrap and eating.
#include "game/player.h"

#include "game/actor.h"
#include "game/demo.h"
#include "game/game.h"
#include "game/maze.h"
#include "gfx/input.h"

namespace {

constexpr std::int32_t PLAYER_STEP = 5;
constexpr std::int32_t DOT_POINTS = 10;
constexpr std::int32_t CLEAR_POINTS = 1000;
constexpr std::int32_t PELLET_POINTS = 50;
constexpr std::int32_t PELLET_IN_FRIGHT_POINTS = 250;
constexpr int CLEAR_PAUSE_MS = 500;

// Turns the player to dir when the way is open; otherwise it keeps going.
void turn_if_open(Player *player, std::int32_t exits, std::int32_t dir)
{
    if (exits & dir)
        player->dir = dir;
}

// The last dot clears the maze: a bonus, the next level, a short pause.
void clear_maze(Game *game)
{
    game->score += CLEAR_POINTS;
    game->level += 1;
    game->level_done = 1;
    pace_sleep(CLEAR_PAUSE_MS);
}

// A power pellet: points, the full fright time, hunting ghosts frightened.
void eat_pellet(Game *game)
{
    game->score += game->fright_timer > 0 ? PELLET_IN_FRIGHT_POINTS : PELLET_POINTS;
    game->fright_timer = game->fright_frames;
    for (Ghost &ghost : game->ghosts)
        if (ghost.state == GHOST_HUNTING)
            ghost.state = GHOST_FRIGHTENED;
}

}  // namespace

std::int32_t player_exits(Game *game, Player *player)
{
    return actor_exits(game, player->x, player->y);
}

void handle_input(Game *game)
{
    Player *player = &game->player;
    const std::int32_t exits = player_exits(game, player);
    switch (frame_action()) {
    case ACTION_LEFT: turn_if_open(player, exits, DIR_LEFT); break;
    case ACTION_RIGHT: turn_if_open(player, exits, DIR_RIGHT); break;
    case ACTION_UP: turn_if_open(player, exits, DIR_UP); break;
    case ACTION_DOWN: turn_if_open(player, exits, DIR_DOWN); break;
    case ACTION_QUIT: quit = 1; break;
    case ACTION_END_GAME: game->game_over = 1; break;
    case ACTION_NEXT_LEVEL:
        game->level += 1;
        game->level_done = 1;
        break;
    case ACTION_EXTRA_LIFE: game->lives += 1; break;
    default: break;
    }
}

void move_player(Game *game, Player *player)
{
    player->dir &= player_exits(game, player);
    step_actor(game, &player->x, &player->y, player->dir, PLAYER_STEP);
    player_eat(game, player);
}

void player_eat(Game *game, Player *player)
{
    unsigned char *cell = map_cell(game, player->x + HALF_CELL, player->y + HALF_CELL);
    if (*cell == CELL_DOT) {
        game->score += DOT_POINTS;
        *cell = CELL_EMPTY;
        if (count_dots(game) == 0)
            clear_maze(game);
    } else if (*cell == CELL_PELLET) {
        *cell = CELL_EMPTY;
        eat_pellet(game);
    }
}
