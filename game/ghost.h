// The ghosts: steering, movement and contact with the player.
#pragma once

#include <cstdint>

struct Game;
struct Ghost;
struct Player;

// Steers, steps and wraps one ghost, then settles contact with the player.
void move_ghost(Game *game, Ghost *ghost);

// Decides the ghost's direction where it may decide.
void steer_ghost(Game *game, Ghost *ghost);

// Sets the ghost's direction: mostly kept, else toward (tx, ty), now and then random.
void choose_direction(Game *game, Ghost *ghost, std::int32_t tx, std::int32_t ty);

// The direction bits open to the ghost where it stands.
std::int32_t ghost_exits(Game *game, Ghost *ghost);

// Eats a frightened ghost or costs a life when ghost and player touch.
void check_collision(Game *game, Ghost *ghost, Player *player);

// The number of set bits among the low 16 bits of value.
std::int32_t count_bits(std::int32_t value);
