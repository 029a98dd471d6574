// The options: one table (game/options.cpp) of every option, its settings
// line, its value's kind and range, its default and its help; the command
// line and the settings file are read from it, and the options' parts of
// the README, the manual page and keys.txt are made from it.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/display.h"
#include "gfx/input.h"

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
    std::int32_t seeded;  // 1: the ghosts draw from the portable generator, seeded with seed
    std::int32_t seed;    // 0 to 2147483647
    std::int32_t speed;   // a demo played 1, 2, 4 or 8 times as fast
};

constexpr std::int32_t PACE_MIN = 25;
constexpr std::int32_t PACE_FULL = 100;

// What an option's value is.
enum OptionKind : std::int32_t {
    KIND_SWITCH,    // none on the command line (on); yes or no in the settings file
    KIND_ZOOM,      // a number, low to high, or auto
    KIND_NUMBER,    // digits, low to high
    KIND_DOUBLING,  // low, twice low and so on up to high
    KIND_FOLDER,    // a folder's name
    KIND_FILE,      // a file's name
    KIND_HELP,      // answered at once: --help, --version, --scores
    KIND_VERSION,
    KIND_SCORES,
};

// One option: a row of the table.
struct OptionRow {
    const char *name;     // on the command line, after "--"
    const char *setting;  // its settings line's name; null: the command line only
    OptionKind kind;
    std::int32_t low, high;  // a number's range
    std::int32_t preset;     // a number's or a switch's default (a name's is none)
    const char *value_name;  // --help's word for the value ("N", "FILE"); null: none
    const char *help;        // --help's line; a '\n' goes on at the help's column
    // What the README's table and the manual page say of it (game/option_docs.h
    // makes both): sentences with `code`, *a value's word* and [a link](#readme).
    const char *about;
    const char *also_value;  // a second form's word instead of value_name ("auto"), or null
    const char *also_help;   // the second form's --help line
    const char *also_about;  // the second form's text for the README and the manual page
    std::int32_t changes_play;  // 1: a game with it plays differently, so a demo carries it
    std::int32_t *(*number)(Options *);  // a number's or a switch's field
    const char **(*text)(Options *);     // a name's field
    std::int32_t *(*marked)(Options *);  // a field set to mark when the option is given, or null
    std::int32_t mark;
};

// The table's rows, in --help's order.
std::int32_t option_row_count();
const OptionRow &option_row(std::int32_t index);

// What main does after reading the command line.
enum OptionsOutcome : std::int32_t {
    OPTIONS_PLAY = 0,  // start the game with the options read
    OPTIONS_DONE = 1,  // --help or --version was answered: end with status 0
    OPTIONS_BAD = 2,   // an error and the usage were shown: end with status 2
    OPTIONS_SCORES = 3,  // --scores: print the kept scores, end with status 0
};

// Reads argv into options (the table's defaults first, then the settings
// file, which the command line wins over); answers --help and --version and
// reports a bad command line through show_notice. Opens no display.
OptionsOutcome parse_options(Options *options, int argc, char **argv);

// The settings file looked for without --config: dotwick.conf in
// gfx_config_folder(); "" when the platform names no folder.
std::string settings_path();

// Takes the settings file's text into options: "name = value" lines, "#"
// comments (a whole line, or after a value and a blank) and blank lines.
// The lines that cannot be used are named, with file and line number and
// why, in one show_notice, and ignored.
void read_settings_text(Options *options, const std::string &text, const std::string &file);

// Hands the keys the settings gave to the layer (bind_action_keys); the
// actions they do not name keep their defaults.
void bind_settings_keys(const Options *options);

// Reads the settings file at path into options; a missing file is no
// settings, unless named (--config), and one that cannot be read is named.
void read_settings_file(Options *options, const std::string &path, bool named);

// The settings lines ("name = value\n") of every option that changes play,
// as options holds them, in the table's order: what a demo carries.
std::string play_settings_text(const Options *options);

// Takes such text into options, through the settings file's reader; only
// the options that change play are taken, and those not named stay as they
// are. False, with a one-line reason in *fault and options as they were,
// when a line is not one of them or cannot be used.
bool read_play_settings(Options *options, const std::string &text, std::string *fault);
