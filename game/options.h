// The command line: how the display is shown, and where the maps are read.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"

struct Options {
    DisplayOptions display;
    const char *maps_dir;  // null: the working directory
    // Demos: the file the first game is recorded to, the one played (null:
    // none), and whether it is played timed.
    const char *record_path;
    const char *demo_path;
    std::int32_t demo_timed;
};

// What main does after reading the command line.
enum OptionsOutcome : std::int32_t {
    OPTIONS_PLAY = 0,  // start the game with the options read
    OPTIONS_DONE = 1,  // --help or --version was answered: end with status 0
    OPTIONS_BAD = 2,   // an error and the usage were shown: end with status 2
};

// Reads argv into options (defaults first: zoom 1, no full screen, no
// automatic pause, the working directory); answers --help and --version and
// reports a bad command line through show_notice. Opens no display.
OptionsOutcome parse_options(Options *options, int argc, char **argv);
