// A set of mazes carried in the fragment of an address (#maze=...), and a
// maze as the file the game reads: one form for the checker, the page and
// its editor alike.
//
// The fragment is "maze=", the form's version in decimal, ".", then the
// set's bits in base64url (A-Z a-z 0-9 - _), six bits a character, the
// first bit the highest. Version 1: the three mazes in the order the game
// plays them, each as runs of one map character in row-major order, a run
// never crossing into the next maze. A run is the character's 3-bit
// number ('#' 0, '.' 1, '@' 2, '=' 3, '<' 4, '>' 5), then its length L
// (1 .. 600) in Elias gamma: as many 0 bits as L has binary digits after
// its first, then L's binary digits. The last character is padded with 0
// bits, and nothing follows it.
#pragma once

#include <cstdint>

#include "game/rules.h"

constexpr std::int32_t MAZE_CELLS = PLAYFIELD_COLS * PLAYFIELD_ROWS;
constexpr std::int32_t SET_MAZES = MAP_FILE_COUNT;
constexpr std::int32_t SET_CELLS = SET_MAZES * MAZE_CELLS;

// A maze as the file form writes it: its rows, each ended by a line feed.
constexpr std::int32_t MAZE_FILE_BYTES = (PLAYFIELD_COLS + 1) * PLAYFIELD_ROWS;

constexpr std::int32_t LINK_VERSION = 1;
// The longest fragment read, from "maze=" on; every set of version 1
// takes at most 1207 characters (a run of one cell each, four bits).
constexpr std::int32_t LINK_MAX_CHARS = 2000;

// The map characters of the three mazes, row by row, maze after maze;
// each is one of "#.@=<>".
struct MazeSet {
    char cells[SET_CELLS];
};

// What went wrong with a fragment; LINK_OK when the set was read.
enum LinkError : std::int32_t {
    LINK_OK = 0,
    LINK_NO_MAZE,          // no "maze=" where the fragment begins
    LINK_TOO_LONG,         // more than LINK_MAX_CHARS characters
    LINK_NO_VERSION,       // "maze=" not followed by digits and "."
    LINK_UNKNOWN_VERSION,  // a version this program does not read
    LINK_BAD_CHARACTER,    // a character that is not base64url
    LINK_CUT_SHORT,        // the characters end before the last cell
    LINK_BAD_RUN,          // a run of no map character, or past its maze's end
    LINK_TOO_MUCH,         // characters, or bits that are not 0, after the last cell
};

// The outcome of read_link; at and version say where and what, for the words.
struct LinkRead {
    std::int32_t error;    // LinkError
    std::int32_t at;       // LINK_BAD_CHARACTER: its place in the fragment, from 1
    std::int32_t cells;    // cells read before the fragment ended (LINK_CUT_SHORT)
    std::int32_t version;  // LINK_UNKNOWN_VERSION: the version, or -1 when too large to say
};

// Room for any fragment make_link writes, its closing NUL included.
constexpr std::int32_t LINK_ROOM = LINK_MAX_CHARS + 1;

// Writes the fragment of set ("maze=1." and its characters, no "#") into
// out, which has LINK_ROOM bytes, NUL-ended; returns its length. A cell
// that is not a map character is written as a dot.
std::int32_t make_link(const MazeSet *set, char *out);

// Reads the set of a fragment, the n bytes of text: the fragment itself
// ("maze=..."), or a whole address, whose fragment begins at its first
// "#". set is written only when the read succeeds.
LinkRead read_link(const char *text, std::int32_t n, MazeSet *set);

// Room for the words of any LinkRead.
constexpr std::int32_t LINK_WORDS_ROOM = 160;

// The one line (no line feed) that says why the fragment was refused.
void link_words(const LinkRead *read, char *out, std::int32_t room);

// Writes maze (its MAZE_CELLS map characters) as the file form: its rows
// of PLAYFIELD_COLS characters, each ended by a line feed, MAZE_FILE_BYTES
// bytes in all into out.
void maze_file_text(const char *maze, char *out);

// Room for a set's name, its closing NUL included.
constexpr std::int32_t SET_NAME_ROOM = 17;

// Writes the set's name into out (SET_NAME_ROOM bytes): 16 lowercase hex
// digits of the 64-bit FNV-1a hash of its SET_CELLS map characters, maze
// after maze. The board names a set's lists by it, and the editor links to
// a set's board with it.
void set_name(const MazeSet *set, char *out);
