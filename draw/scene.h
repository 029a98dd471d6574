// Drawing the maze and the actors onto the canvas.
#pragma once

#include <cstdint>

struct Game;
struct Ghost;
struct Player;

// Draws every cell: wall outlines, dots and the blinking power pellets.
void draw_maze(Game *game, std::int32_t frame);

// Draws one ghost by its state.
void draw_ghost(Game *game, Ghost *ghost);

// Draws the player, its mouth open on even frames, facing its direction.
void draw_player(Game *game, Player *player, std::int32_t frame);
