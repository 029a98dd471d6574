// The built-in 1-bit images: one byte a pixel (1 white, 0 black), rows top first.
#pragma once

namespace img {

constexpr int SPRITE_BYTES = 20 * 20;  // stamped with OR
constexpr int TILE_BYTES = 10 * 10;    // copied, black included

extern const unsigned char ghost[SPRITE_BYTES];
extern const unsigned char ghost_frightened[SPRITE_BYTES];
extern const unsigned char ghost_eyes[SPRITE_BYTES];
extern const unsigned char player_closed[SPRITE_BYTES];
extern const unsigned char player_right[SPRITE_BYTES];
extern const unsigned char player_down[SPRITE_BYTES];
extern const unsigned char label_you[SPRITE_BYTES];
extern const unsigned char label_top[SPRITE_BYTES];

extern const unsigned char wall_left[TILE_BYTES];
extern const unsigned char wall_right[TILE_BYTES];
extern const unsigned char wall_top[TILE_BYTES];
extern const unsigned char wall_bottom[TILE_BYTES];
extern const unsigned char corner_top_left[TILE_BYTES];
extern const unsigned char corner_top_right[TILE_BYTES];
extern const unsigned char corner_bottom_right[TILE_BYTES];
extern const unsigned char corner_bottom_left[TILE_BYTES];
extern const unsigned char dot[TILE_BYTES];
extern const unsigned char power_pellet[TILE_BYTES];
extern const unsigned char life_icon[TILE_BYTES];

// The ten digit tiles in order: digit d starts at digits + d * TILE_BYTES.
extern const unsigned char digits[10 * TILE_BYTES];

}  // namespace img
