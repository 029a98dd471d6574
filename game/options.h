// The command line: how the display is shown, and where the maps are read.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/gfx.h"

// The actions whose keys the settings file names, in its order.
constexpr std::int32_t KEYED_ACTIONS = 9;

// Keys the settings file gave one action; count -1: the layer's defaults.
struct ActionKeySet {
    std::int32_t count;
    std::int32_t keys[ACTION_KEYS_MAX];  // key numbers, as key_by_name gives them
};

struct Options {
    DisplayOptions display;
    const char *maps_dir;  // null: the working directory
    // What a player keeps (the settings file sets these too).
    std::int32_t keep_scores;  // non-zero: the best score and the last games are kept
    std::int32_t pace;         // PACE_MIN to 100 percent of the game's speed
    const char *config;        // --config FILE; null: the settings file of settings_path
    ActionKeySet keys[KEYED_ACTIONS];  // left, up, down, right, quit, pause, next level, extra life, end game
    // Demos: the file the first game is recorded to, the one played (null:
    // none), and whether it is played timed.
    const char *record_path;
    const char *demo_path;
    std::int32_t demo_timed;
    // Dealt draws: --seed N (0 to SEED_MAX) gives the ghosts' draws from the
    // portable generator seeded with N; seeded 0: the platform's rand().
    std::int32_t seeded;
    std::int32_t seed;
    // --speed N: a playback's sleeps divided by N (2, 4 or 8); 1 otherwise.
    std::int32_t speed;
};

constexpr std::int32_t SEED_MAX = 2147483647;

constexpr std::int32_t PACE_MIN = 25;
constexpr std::int32_t PACE_FULL = 100;

// What main does after reading the command line.
enum OptionsOutcome : std::int32_t {
    OPTIONS_PLAY = 0,  // start the game with the options read
    OPTIONS_DONE = 1,  // --help or --version was answered: end with status 0
    OPTIONS_BAD = 2,   // an error and the usage were shown: end with status 2
    OPTIONS_SCORES = 3,  // --scores: print the kept scores, end with status 0
};

// Reads argv into options (defaults first: zoom 1, no full screen, no
// automatic pause, the working directory; then the settings file, which the
// command line wins over); answers --help and --version and reports a bad
// command line through show_notice. Opens no display.
OptionsOutcome parse_options(Options *options, int argc, char **argv);

// The settings file looked for without --config: dotwick.conf in
// gfx_config_folder(); "" when the platform names no folder.
std::string settings_path();

// Takes the settings file's text into options: "name = value" lines, "#"
// comments and blank lines. The lines that cannot be used are named, with
// file and line number and why, in one show_notice, and ignored.
void read_settings_text(Options *options, const std::string &text, const std::string &file);

// Hands the keys the settings gave to the layer (bind_action_keys); the
// actions they do not name keep their defaults.
void bind_settings_keys(const Options *options);

// The settings lines ("name = value\n") of every option that changes play,
// as options stand: what a demo carries so that it plays as it was played.
std::string play_settings_text(const Options *options);

// Takes settings lines of options that change play (play_settings_text's
// form) into options; false, with why in *fault, at the first line that
// cannot be taken.
bool read_play_settings(Options *options, const std::string &text, std::string *fault);

// Reads the settings file at path into options; a missing file is no
// settings, unless named (--config), and one that cannot be read is named.
void read_settings_file(Options *options, const std::string &path, bool named);
