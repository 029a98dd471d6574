// The ghosts: where they decide, how they choose, how they step and what contact does.
#include "game/ghost.h"

#include <cstdio>

#include "game/actor.h"
#include "game/demo.h"
#include "game/game.h"
#include "game/maze.h"
#include "util/arith.h"

namespace {

// Keep tests: the current way is kept when draw % 100 is at most these.
constexpr int KEEP_IN_CORRIDOR = 89;  // at most two exits
constexpr int KEEP_AT_JUNCTION = 59;  // three or four exits

// Points for an eaten ghost by the number of eyes now out, 1 to 4.
constexpr std::int32_t EYES_POINTS[GHOST_COUNT + 1] = {0, 200, 400, 800, 1600};

constexpr std::int32_t TOUCH_REACH = 9;
constexpr int LIFE_LOST_PAUSE_MS = 1000;

// The direction of each remainder of the random pick.
constexpr std::int32_t PICK_DIRS[4] = {DIR_LEFT, DIR_UP, DIR_DOWN, DIR_RIGHT};

bool gate_at(Game *game, std::int32_t x, std::int32_t y)
{
    return *map_cell(game, x, y) == CELL_GATE;
}


// On gate cells the row alone decides: down to the gate row, up to it, then out.
void follow_gate_rule(Ghost *ghost) { ghost->dir = gate_rule_dir(ghost->x, ghost->y); }

// Eyes go home: back to hunting on a gate cell, into the house beside one, else homeward.
void steer_eyes(Game *game, Ghost *ghost)
{
    const std::int32_t x = ghost->x;
    const std::int32_t y = ghost->y;
    if (gate_at(game, x + HALF_CELL, y + HALF_CELL)) {
        ghost->state = GHOST_HUNTING;
        return;
    }
    for (const GateProbe &probe : EYES_PROBES) {
        if (gate_at(game, x + probe.dx, y + probe.dy)) {
            ghost->dir = probe.dir;
            return;
        }
    }
    choose_direction(game, ghost, ghost->home_x, ghost->home_y);
}

// The directions of exits that lead toward (tx, ty), the edges not wrapped.
std::int32_t toward(Ghost *ghost, std::int32_t exits, std::int32_t tx, std::int32_t ty)
{
    std::int32_t mask = DIR_NONE;
    if (tx < ghost->x)
        mask |= DIR_LEFT;
    if (tx > ghost->x)
        mask |= DIR_RIGHT;
    if (ty < ghost->y)
        mask |= DIR_UP;
    if (ty > ghost->y)
        mask |= DIR_DOWN;
    return mask & exits;
}

// Draws until a direction of the mask comes up; the mask must not be empty.
std::int32_t pick_direction(std::int32_t mask)
{
    std::int32_t dir = DIR_NONE;
    while (dir == DIR_NONE) {
        const std::int32_t d = PICK_DIRS[ghost_draw() % 4];
        if (mask & d)
            dir = d;
    }
    return dir;
}

// A ghost boxed in on every side stops, and the program ends after this frame.
void no_way_to_go(Ghost *ghost)
{
    std::puts("No way to go error");
    quit = 1;
    ghost->dir = DIR_NONE;
}

std::int32_t eyes_out(Game *game)
{
    std::int32_t n = 0;
    for (const Ghost &g : game->ghosts)
        n += g.state == GHOST_EYES;
    return n;
}

// Touching a hunting ghost: a life gone, everyone home, a pause.
void lose_life(Game *game)
{
    game->lives -= 1;
    reset_actors(game);
    if (game->lives <= 0)
        game->game_over = 1;
    pace_sleep(LIFE_LOST_PAUSE_MS);
}

}  // namespace

void move_ghost(Game *game, Ghost *ghost)
{
    steer_ghost(game, ghost);
    step_actor(game, &ghost->x, &ghost->y, ghost->dir, ghost->speed);
    check_collision(game, ghost, &game->player);
}

void steer_ghost(Game *game, Ghost *ghost)
{
    const bool on_grid = ghost->x % CELL_SIZE == 0 && ghost->y % CELL_SIZE == 0;
    if (ghost->dir != DIR_NONE && !on_grid)
        return;
    if (ghost->state == GHOST_EYES) {
        steer_eyes(game, ghost);
        return;
    }
    if (gate_at(game, ghost->x + 1, ghost->y + 1) || gate_at(game, ghost->x + 18, ghost->y + 18)) {
        follow_gate_rule(ghost);
        return;
    }
    const Player &player = game->player;
    if (ghost->state == GHOST_FRIGHTENED) {
        if (game->fright_timer > 0) {
            // Flee toward the point half a playfield away from the player.
            const std::int32_t tx = (player.x + game->cols * CELL_SIZE / 2) % (game->cols * CELL_SIZE);
            const std::int32_t ty = (player.y + game->rows * CELL_SIZE / 2) % (game->rows * CELL_SIZE);
            choose_direction(game, ghost, tx, ty);
            return;
        }
        ghost->state = GHOST_HUNTING;
    }
    choose_direction(game, ghost, player.x, player.y);
}

void choose_direction(Game *game, Ghost *ghost, std::int32_t tx, std::int32_t ty)
{
    const std::int32_t exits = ghost_exits(game, ghost);
    if (ghost->dir & exits) {
        const int r = ghost_draw() % 100;
        const int keep_max = count_bits(exits) <= 2 ? KEEP_IN_CORRIDOR : KEEP_AT_JUNCTION;
        if (r <= keep_max)
            return;
    }
    std::int32_t mask = toward(ghost, exits, tx, ty);
    if ((ghost_draw() & 15) == 0)
        mask = exits;
    if (mask == DIR_NONE) {
        ghost->dir &= exits;
        if (ghost->dir != DIR_NONE)
            return;
        if (exits == DIR_NONE) {
            no_way_to_go(ghost);
            return;
        }
        mask = exits;
    }
    ghost->dir = pick_direction(mask);
}

std::int32_t ghost_exits(Game *game, Ghost *ghost)
{
    return actor_exits(game, ghost->x, ghost->y);
}

void check_collision(Game *game, Ghost *ghost, Player *player)
{
    if (abs32(player->x - ghost->x) > TOUCH_REACH || abs32(player->y - ghost->y) > TOUCH_REACH)
        return;
    if (ghost->state == GHOST_FRIGHTENED) {
        ghost->state = GHOST_EYES;
        game->score += EYES_POINTS[eyes_out(game)];
    } else if (ghost->state == GHOST_HUNTING) {
        lose_life(game);
    }
}

std::int32_t count_bits(std::int32_t value)
{
    std::int32_t n = 0;
    for (int bit = 0; bit < 16; ++bit)
        n += (value >> bit) & 1;
    return n;
}
