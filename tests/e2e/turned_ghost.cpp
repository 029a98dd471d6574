// dotwick_turned's one changed ghost rule, to show that a demo's check can
// fail: the first ghost that keeps its way where it decides, on the grid
// and not as eyes, turns round instead and says at which frame. A
// link-time double of move_ghost: this program's build of game/ghost.cpp
// names its own move_ghost shipped_move_ghost (tests/e2e/CMakeLists.txt),
// so that play's call comes here; the steering and the rest are the game's.
#include <cstdio>

#include "game/actor.h"
#include "game/demo.h"
#include "game/game.h"
#include "game/ghost.h"

namespace {

bool turned = false;

std::int32_t back_of(std::int32_t dir)
{
    return dir == DIR_LEFT ? DIR_RIGHT : dir == DIR_RIGHT ? DIR_LEFT : dir == DIR_UP ? DIR_DOWN : DIR_UP;
}

// Turns the ghost round where its way back is open, once in the program's life.
void turn_round_once(Game *game, Ghost *ghost)
{
    const std::int32_t back = back_of(ghost->dir);
    if (turned || !(ghost_exits(game, ghost) & back))
        return;
    turned = true;
    ghost->dir = back;
    std::printf("Turned round at frame %d\n", static_cast<int>(demo_frame_number()));
}

}  // namespace

void move_ghost(Game *game, Ghost *ghost)
{
    const std::int32_t way = ghost->dir;
    const bool deciding = way != DIR_NONE && ghost->state != GHOST_EYES && ghost->x % CELL_SIZE == 0 &&
                          ghost->y % CELL_SIZE == 0;
    steer_ghost(game, ghost);
    if (deciding && ghost->dir == way)
        turn_round_once(game, ghost);
    step_actor(game, &ghost->x, &ghost->y, ghost->dir, ghost->speed);
    check_collision(game, ghost, &game->player);
}
