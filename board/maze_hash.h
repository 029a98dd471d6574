// The board's name for a maze set: a hash of its first maze as the game
// read it (every cell's code and the player's start).
#pragma once

#include <cstdint>

struct Game;

// The 32-bit hash of the game's maze and start.
std::uint32_t maze_hash(const Game *game);
