// The maze grid: a record that holds only it, map files, wrapped cell lookup
// and the dot count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct Game;

// Makes a record holding a cols x rows maze of empty cells and nothing else:
// every other field 0, no window, no canvases. new_game builds on it; the
// map checker and the rule tests use it as it is.
Game *new_maze_game(std::int32_t cols, std::int32_t rows);

// Releases the maze and the record of new_maze_game.
void delete_maze_game(Game *game);

// Opens path for reading in binary mode when it names a regular file; null,
// silently, when it is missing, unreadable or anything but a regular file.
std::FILE *open_regular_file(const char *path);

// Opens path for writing in binary mode, emptied or made, never waiting in the
// open: null when it cannot be made, or is a FIFO or a socket.
std::FILE *open_file_to_write(const char *path);

// Opens a map file for reading (open_regular_file); null, with "Error with file" and the path on
// stderr, when it is missing, unreadable or not a regular file.
std::FILE *open_map(const char *path);

// Asked by the reader after each long run of bytes that are no map
// character (a mebibyte); false stops the read where it is, so that a file
// that never ends (/proc/self/pagemap) cannot hold the caller. Null: read on.
using KeepReading = bool (*)();

// The map characters a read took, in order, into a block the caller gives:
// at most cols x rows of them.
struct MapChars {
    unsigned char *chars;
    std::int32_t count;
};

// How a read of a map ended.
enum MapEnd : std::int32_t {
    MAP_WHOLE = 0,      // every cell read
    MAP_MISSING = 1,    // no file to read: the maze is left as it was
    MAP_CUT_SHORT = 2,  // the bytes ended before the last cell
    MAP_STOPPED = 3,    // keep_reading said to stop
};

// Reads the maze and the player's start from an open map file, stopping with
// "Unexpected EOF in" and the path when it ends before the last cell, and
// silently when keep_reading says to stop. taken, when not null, gets every
// map character read, in order: read_map_bytes makes the same maze of them.
MapEnd read_map(Game *game, std::FILE *file, const char *path, KeepReading keep_reading = nullptr,
                MapChars *taken = nullptr);

// As read_map, from size bytes in memory; path names them in the message.
MapEnd read_map_bytes(Game *game, const unsigned char *bytes, std::int32_t size, const char *path);

// Reads a map file into the maze (open_map, then read_map); errors go to stderr.
MapEnd load_map(Game *game, const char *path, KeepReading keep_reading = nullptr,
                MapChars *taken = nullptr);

// Reads the map files of folder in the order the game plays them, as
// load_map reads each, their map characters PLAYFIELD_COLS x PLAYFIELD_ROWS
// a file into chars in turn; true when each file is a whole map.
bool load_map_set(const std::string &folder, char *chars);

// The maze byte of the cell holding pixel (x, y), wrapped at every edge.
unsigned char *map_cell(Game *game, std::int32_t x, std::int32_t y);

// How many cells hold a dot; power pellets do not count.
std::int32_t count_dots(Game *game);
