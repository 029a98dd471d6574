// The map checker's judgement: one map file read once, with the game's own
// reader, and everything in it that would spoil a level named on stdout.
#pragma once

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
