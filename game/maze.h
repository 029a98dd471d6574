// The maze grid: map files, wrapped cell lookup and the dot count.
#pragma once

#include <cstdint>

struct Game;

// Reads a map file into the maze and the player's start; errors go to stderr.
void load_map(Game *game, const char *path);

// The maze byte of the cell holding pixel (x, y), wrapped at every edge.
unsigned char *map_cell(Game *game, std::int32_t x, std::int32_t y);

// How many cells hold a dot; power pellets do not count.
std::int32_t count_dots(Game *game);
