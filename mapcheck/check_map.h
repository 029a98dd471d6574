// The map checker's judgement: one map file read once, with the game's own
// reader, and everything in it that would spoil a level named on stdout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "util/text.h"  // shown_name: a path as the report names it


// Checks the map file named path and prints its findings, one a line, then
// a summary line; true when it is sound. A name that is not a regular file
// is refused as the game refuses it, without being opened.
bool check_map_file(const char *path);

// As check_map_file, for a stream already open, shown under the name path;
// the stream is read to its end once.
bool check_map_stream(std::FILE *file, const char *path);

// What each line of a report is about.
enum FindingKind : std::int32_t {
    FINDING_FAULT = 0,
    FINDING_WARNING = 1,
    FINDING_SUMMARY = 2,  // the last line
};

// Lines noted beyond this many have no cell noted (a maze has 600 cells).
constexpr std::int32_t FINDINGS_MAX = 4096;

// For each line of a report in turn: the cell it names (column and row,
// both -1 for none) and its kind.
struct Findings {
    std::int32_t count;
    std::int32_t col[FINDINGS_MAX];
    std::int32_t row[FINDINGS_MAX];
    std::int32_t kind[FINDINGS_MAX];
};

// What a reading of a map file gave, as the checker reads one: its first
// map characters (at most 600), how many more came after them, and whether
// the reading stopped at map_read_cap bytes with more to come.
struct MapRead {
    const char *cells;
    std::int32_t count;
    std::int64_t extra;
    std::int32_t capped;
};

// Judges what a reading gave, as check_map_stream judges a file shown as
// path, writing the lines to out and, when findings is not null, the cell
// of each line; true when it is sound.
bool check_map_chars(const MapRead *read, const char *path, std::FILE *out, Findings *findings);

// The bytes of a file that the checker reads at most.
std::int64_t map_read_cap();
