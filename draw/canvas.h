// The pixel canvas: pictures composed one byte a pixel, then sent as changes.
#pragma once

struct Game;

// Sets every pixel of the drawing canvas black.
void clear_canvas(Game *game);

// ORs a 20 x 20 sprite into the canvas at (x, y), clipped at the edges.
void stamp_sprite(Game *game, const unsigned char *sprite, int x, int y);

// As stamp_sprite, mirrored left-right and/or top-bottom when the flags are set.
void stamp_sprite_flipped(Game *game, const unsigned char *sprite, int x, int y,
                          int mirror_lr, int mirror_tb);

// Copies a 10 x 10 tile, black pixels included, at (x, y), clipped at the edges.
void put_tile(Game *game, const unsigned char *tile, int x, int y);

// While held is non-zero, flush_canvas only exchanges the canvases and sends
// nothing to the window (a timed demo shows only its last picture).
void hold_pictures(int held);

// Sends the whole of the last finished picture to a window that is black.
void send_whole_canvas(Game *game);

// Sends the pixels that changed to the window, then exchanges the canvases.
void flush_canvas(Game *game);
