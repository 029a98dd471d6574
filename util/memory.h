// Counted allocation and two-dimensional byte maps.
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks handed out by xmalloc and not yet given back through xfree.
extern std::int32_t outstanding;

// The allocator behind xmalloc; tests point it at one that fails.
extern void *(*xmalloc_backend)(std::size_t size);

// When set, called with the exhausted-memory message once it is written and
// flushed, just before the process ends: the graphics layer points it at a
// message box where the player has no console (Windows).
extern void (*exhaustion_notice)(const char *message);

// Returns a block of at least size bytes (a size of 0 gives a 1-byte block);
// never null: on exhaustion, and for a negative size, it prints its message,
// flushes the streams and ends the process at once with status 41, running
// no exit handlers.
void *xmalloc(std::int32_t size);

// Gives back a block from xmalloc; a null block is reported and ignored.
void xfree(void *block);

// At exit: names the blocks still outstanding on stderr; says nothing when none is.
void report_outstanding();

// A grid of bytes held as row pointers, each row its own block; m[y][x].
// It does not know its size: callers pass the sizes it was made with.
using map = unsigned char **;

// Makes height rows of width bytes, contents not set; a negative size, or a
// row array too large to ask for, is exhausted memory as in xmalloc.
map new_map(std::int32_t width, std::int32_t height);

// Sets every byte of the map to value.
void fill_map(map m, std::int32_t width, std::int32_t height, unsigned char value);

// Gives back the rows and the row array; a null map is reported and ignored.
void delete_map(map m, std::int32_t height);
