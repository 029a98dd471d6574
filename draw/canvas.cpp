// The pixel canvas: two one-byte-a-pixel pictures that take turns. Drawing
// goes into canvas; flush_canvas sends what differs from shown and swaps.
#include "draw/canvas.h"

#include <cstring>

#include "draw/images.h"
#include "game/game.h"
#include "gfx/display.h"

namespace {

constexpr int SPRITE = img::SPRITE_SIDE;
constexpr int TILE = img::TILE_SIDE;

int pictures_held = 0;  // hold_pictures

int pixel_width(const Game *game) { return game->cols * CELL_SIZE; }
int pixel_height(const Game *game) { return game->rows * CELL_SIZE; }

// Clamps v into lo .. hi.
int clamp(long long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

// The half-open range [*first, *last) of image indices k in 0..size-1 whose
// target place + k (or, mirrored, place + size - k) lies in 0..extent-1.
// Worked in long long, so a place of any int value clips without overflow.
void clip_range(int place, int size, int extent, int mirrored, int *first, int *last)
{
    const long long p = place;
    if (mirrored) {
        *first = clamp(p + size - extent + 1, 0, size);
        *last = clamp(p + size + 1, 0, size);
    } else {
        *first = clamp(-p, 0, size);
        *last = clamp(extent - p, 0, size);
    }
}

// put_tile for a tile that lies partly or wholly off the canvas. Kept out
// of line so that the common case stays short.
[[gnu::noinline]] void put_clipped_tile(Game *game, const unsigned char *tile, int x, int y)
{
    int i0, i1, j0, j1;
    clip_range(y, TILE, pixel_height(game), 0, &i0, &i1);
    clip_range(x, TILE, pixel_width(game), 0, &j0, &j1);
    if (j1 <= j0)
        return;  // wholly left or right of the canvas
    // The offset is added to x first, so the pointer never falls before the row.
    for (int i = i0; i < i1; ++i)
        std::memcpy(game->canvas[y + i] + (x + j0), tile + i * TILE + j0,
                    static_cast<std::size_t>(j1 - j0));
}

// Sends the pixels of drawn that differ from was in x .. end - 1, left to right.
void flush_span(BITMAP *window, int y, const unsigned char *drawn, const unsigned char *was, int x, int end)
{
    for (; x < end; ++x)
        if (drawn[x] != was[x])
            window_pixel(window, x, y, drawn[x]);
}

// Sends the pixels of one row that differ from the shown row, left to right.
// A group of 64 equal pixels is passed over at once, then each equal word of
// eight; only a word that differs is looked at pixel by pixel.
void flush_row(BITMAP *window, int y, const unsigned char *drawn, const unsigned char *was, int width)
{
    constexpr int GROUP = 64;
    constexpr int WORD = 8;
    int x = 0;
    for (; x + GROUP <= width; x += GROUP) {
        if (std::memcmp(drawn + x, was + x, GROUP) == 0)
            continue;
        for (int w = x; w < x + GROUP; w += WORD)
            if (std::memcmp(drawn + w, was + w, WORD) != 0)
                flush_span(window, y, drawn, was, w, w + WORD);
    }
    flush_span(window, y, drawn, was, x, width);
}

// True when row y of the drawing canvas equals the shown one.
bool same_row(const Game *game, int y, int width)
{
    return std::memcmp(game->canvas[y], game->shown[y], static_cast<std::size_t>(width)) == 0;
}

}  // namespace

void clear_canvas(Game *game)
{
    fill_map(game->canvas, pixel_width(game), pixel_height(game), 0);
}

void stamp_sprite(Game *game, const unsigned char *sprite, int x, int y)
{
    stamp_sprite_flipped(game, sprite, x, y, 0, 0);
}

// A mirrored sprite lands at x + 20 - j and y + 20 - i, one pixel past the
// unmirrored box, so a mirrored picture covers x + 1 .. x + 20.
void stamp_sprite_flipped(Game *game, const unsigned char *sprite, int x, int y,
                          int mirror_lr, int mirror_tb)
{
    int i0, i1, j0, j1;
    clip_range(y, SPRITE, pixel_height(game), mirror_tb, &i0, &i1);
    clip_range(x, SPRITE, pixel_width(game), mirror_lr, &j0, &j1);
    for (int i = i0; i < i1; ++i) {
        const unsigned char *src = sprite + i * SPRITE;
        unsigned char *dst = game->canvas[mirror_tb ? y + SPRITE - i : y + i];
        if (mirror_lr) {
            for (int j = j0; j < j1; ++j)
                dst[x + SPRITE - j] |= src[j];
        } else {
            for (int j = j0; j < j1; ++j)
                dst[x + j] |= src[j];
        }
    }
}

void put_tile(Game *game, const unsigned char *tile, int x, int y)
{
    if (x < 0 || y < 0 || x > pixel_width(game) - TILE || y > pixel_height(game) - TILE) {
        put_clipped_tile(game, tile, x, y);
        return;
    }
    // Wholly on the canvas, as nearly every tile is: fixed-size rows.
    unsigned char *const *rows = game->canvas + y;
    for (int i = 0; i < TILE; ++i)
        std::memcpy(rows[i] + x, tile + i * TILE, TILE);
}

void hold_pictures(int held) { pictures_held = held; }

void send_whole_canvas(Game *game)
{
    hold_window(game->window);
    for (int y = 0; y < pixel_height(game); ++y)
        for (int x = 0; x < pixel_width(game); ++x)
            if (game->shown[y][x])
                window_pixel(game->window, x, y, 1);
    release_window(game->window);
}

void flush_canvas(Game *game)
{
    const int width = pixel_width(game);
    const int height = pixel_height(game);
    int y = pictures_held ? height : 0;
    while (y < height && same_row(game, y, width))
        ++y;
    if (y < height) {
        // One hold of the window for the whole picture: the library then
        // locks and sends its surface once, not once for every pixel.
        hold_window(game->window);
        for (; y < height; ++y)
            if (!same_row(game, y, width))
                flush_row(game->window, y, game->canvas[y], game->shown[y], width);
        release_window(game->window);
    }
    map finished = game->canvas;
    game->canvas = game->shown;
    game->shown = finished;
}
