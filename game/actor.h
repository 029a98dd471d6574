// What the player and the ghosts share: the open ways around them and the step.
#pragma once

#include <cstdint>

struct Game;

// The direction bits of the open cells beside an actor at (x, y): left and
// right only when y is on the grid, up and down only when x is.
std::int32_t actor_exits(Game *game, std::int32_t x, std::int32_t y);

// Moves (x, y) by step pixels in dir, then wraps y and x into the playfield;
// a coordinate equal to the playfield's extent is left as it is.
void step_actor(Game *game, std::int32_t *x, std::int32_t *y, std::int32_t dir, std::int32_t step);
