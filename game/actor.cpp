// Exits and steps of the actors, both through the wrapping cell lookup.
#include "game/actor.h"

#include "game/game.h"
#include "game/maze.h"

namespace {

bool open_at(Game *game, std::int32_t x, std::int32_t y)
{
    return cell_open(*map_cell(game, x, y));
}

// Brings a coordinate back into 0 .. extent; the extent itself stays.
std::int32_t wrap_keeping_extent(std::int32_t v, std::int32_t extent)
{
    if (v < 0)
        return fold(v, extent);
    // Folding v - 1 and adding 1 back lands in 1 .. extent: with an extent of 600, 601 becomes 1
    // and 610 becomes 10.
    if (v > extent)
        return fold(v - 1, extent) + 1;
    return v;
}

}  // namespace

std::int32_t actor_exits(Game *game, std::int32_t x, std::int32_t y)
{
    std::int32_t exits = DIR_NONE;
    // With y on the grid the actor fills a single row, so one probe at mid-height past each side
    // is enough; at x = 0 the left probe is at -1 and relies on the lookup wrapping.
    if (y % CELL_SIZE == 0) {
        if (open_at(game, x - 1, y + HALF_CELL))
            exits |= DIR_LEFT;
        if (open_at(game, x + CELL_SIZE + 1, y + HALF_CELL))
            exits |= DIR_RIGHT;
    }
    if (x % CELL_SIZE == 0) {
        if (open_at(game, x + HALF_CELL, y - 1))
            exits |= DIR_UP;
        if (open_at(game, x + HALF_CELL, y + CELL_SIZE + 1))
            exits |= DIR_DOWN;
    }
    return exits;
}

void step_actor(Game *game, std::int32_t *x, std::int32_t *y, std::int32_t dir, std::int32_t step)
{
    // Takes one direction bit: a mask of several exits matches no case and moves nothing, like
    // DIR_NONE.
    switch (dir) {
    case DIR_LEFT: *x -= step; break;
    case DIR_RIGHT: *x += step; break;
    case DIR_UP: *y -= step; break;
    case DIR_DOWN: *y += step; break;
    default: break;
    }
    *y = wrap_keeping_extent(*y, game->rows * CELL_SIZE);
    *x = wrap_keeping_extent(*x, game->cols * CELL_SIZE);
}
