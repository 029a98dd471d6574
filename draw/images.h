// The built-in 1-bit images: one byte a pixel (1 white, 0 black), rows top first.
#pragma once

namespace img {

constexpr int SPRITE_SIDE = 20;  // pixels a side of a sprite, stamped with OR
constexpr int TILE_SIDE = 10;    // pixels a side of a tile, copied, black included
constexpr int SPRITE_BYTES = SPRITE_SIDE * SPRITE_SIDE;
constexpr int TILE_BYTES = TILE_SIDE * TILE_SIDE;

using Sprite = unsigned char[SPRITE_BYTES];
using Tile = unsigned char[TILE_BYTES];

// Each name refers to its picture's bytes; it reads as the array itself.
extern const Sprite &ghost;
extern const Sprite &ghost_frightened;
extern const Sprite &ghost_eyes;
extern const Sprite &player_closed;
extern const Sprite &player_right;
extern const Sprite &player_down;
extern const Sprite &label_you;
extern const Sprite &label_top;

extern const Tile &wall_left;
extern const Tile &wall_right;
extern const Tile &wall_top;
extern const Tile &wall_bottom;
extern const Tile &corner_top_left;
extern const Tile &corner_top_right;
extern const Tile &corner_bottom_right;
extern const Tile &corner_bottom_left;
extern const Tile &dot;
extern const Tile &power_pellet;
extern const Tile &life_icon;

// The ten digit tiles in order: digit d starts at digits + d * TILE_BYTES.
extern const unsigned char (&digits)[10 * TILE_BYTES];

}  // namespace img
