// What the page keeps of a map file the player picks: only the map
// characters that the game's reader takes (one for each cell of the
// playfield, in the order they come), so that a file of any size is read a
// slice at a time and never held whole. The reader passes over every other
// byte, so the game reads the kept characters exactly as it reads the file.
// Exported to the page (web/CONTRACT.md).
#include <emscripten.h>

#include <cstdint>

#include "game/rules.h"

namespace {

// The slice of the file the page hands over, and where its kept
// characters are gathered.
constexpr std::int32_t SLICE_BYTES = 1 << 16;
unsigned char slice[SLICE_BYTES];

}  // namespace

extern "C" {

// The buffer the page copies each slice into, SLICE_BYTES long.
EMSCRIPTEN_KEEPALIVE unsigned char *map_slice() { return slice; }

// The length of map_slice's buffer.
EMSCRIPTEN_KEEPALIVE std::int32_t map_slice_bytes() { return SLICE_BYTES; }

// How many cells the reader fills from a map file.
EMSCRIPTEN_KEEPALIVE std::int32_t map_cells() { return PLAYFIELD_COLS * PLAYFIELD_ROWS; }

// Moves to the front of the slice's first n bytes the map characters the
// reader would take while it still wants cells_left cells; returns how many.
EMSCRIPTEN_KEEPALIVE std::int32_t map_keep_cells(std::int32_t n, std::int32_t cells_left)
{
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < n && kept < cells_left; ++i)
        if (map_char_code(slice[i]) >= 0)
            slice[kept++] = slice[i];
    return kept;
}

// How many of the slice's first n bytes are map characters: the page counts
// those after a file's last cell, as the map checker does.
EMSCRIPTEN_KEEPALIVE std::int32_t map_count_chars(std::int32_t n)
{
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < n; ++i)
        count += map_char_code(slice[i]) >= 0;
    return count;
}

}  // extern "C"
