// The options: one table, a row an option, and the one reader that takes
// each from the command line ("--name value" or "--name=value") or from a
// settings line ("name = value").
#include "game/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "gfx/places.h"
#include "gfx/system.h"
#include "util/text.h"

namespace {

// clang-format off
// Each row: its name, settings name, kind, range, default, --help's word
// and line(s), the documents' text (and a second form's), whether it
// changes play, and the fields it sets.
const OptionRow OPTION_ROWS[] = {
    {"zoom", "zoom", KIND_ZOOM, 1, ZOOM_MAX, 1, "N",
     "draw every pixel as an N x N block, N from 1 to 8",
     "Draw every pixel of the display as an *N* by *N* block, without smoothing, *N* from 1 to 8: "
     "the window of `dotwick` is 600*N* by 400*N*, the whole display of `dotwick_con` "
     "(teal, frame, title, workspace line) 640*N* by 480*N*.",
     "auto", "the largest zoom whose window fits the desktop",
     "The largest zoom whose window fits the desktop's work area "
     "(`_NET_WORKAREA` under X, the area beside the task bar on Windows), "
     "or the desktop less 40 by 80 pixels for a title bar and a panel where the desktop names no work area: "
     "for `dotwick` 2 on 1920 by 1080, 3 on 2560 by 1440, 5 on 3840 by 2160 (for `dotwick_con` 2, 2 and 4). "
     "The desktop entries start the game this way.", 0,
     [](Options *o) { return &o->display.zoom; }, nullptr, nullptr, 0},
    {"fullscreen", "fullscreen", KIND_SWITCH, 0, 1, 0, nullptr,
     "fill the desktop at its own resolution, the game centred\n"
     "at the largest zoom that fits (no change of display mode)",
     "Cover the whole desktop at its own resolution, without changing the display mode, "
     "with the display drawn at the largest zoom that fits, centred on black. "
     "`--zoom` is not used then.", nullptr, nullptr, nullptr, 0,
     [](Options *o) { return &o->display.fullscreen; }, nullptr, nullptr, 0},
    {"autopause", "autopause", KIND_SWITCH, 0, 1, 0, nullptr,
     "pause play when the window loses the keyboard focus",
     "Pause play when the window loses the keyboard focus.", nullptr, nullptr, nullptr, 0,
     [](Options *o) { return &o->display.autopause; }, nullptr, nullptr, 0},
    {"maps", "maps", KIND_FOLDER, 0, 0, 0, "DIR",
     "read map00.txt, map01.txt and map02.txt from DIR",
     "Read the three maps from the folder *DIR* instead of the working directory "
     "(the installed maps' folder for the installed commands). "
     "Messages name the files with *DIR* in front, control characters in a name shown escaped "
     "(`\\n`, `\\x1b`).", nullptr, nullptr, nullptr, 0,
     nullptr, [](Options *o) { return &o->maps_dir; }, nullptr, 0},
    {"keep-scores", "keep-scores", KIND_SWITCH, 0, 1, 0, nullptr,
     "keep the best score and the last games between runs",
     "Keep the best score and the last games between runs (see [kept scores](#what-a-player-keeps)). "
     "The desktop entries start the game this way.", nullptr, nullptr, nullptr, 0,
     [](Options *o) { return &o->keep_scores; }, nullptr, nullptr, 0},
    {"scores", nullptr, KIND_SCORES, 0, 0, 0, nullptr,
     "show the kept best score and last games, and exit",
     "Print the kept best score and the last games, each with its score, the level reached and the date, "
     "on standard output, and exit with status 0.", nullptr, nullptr, nullptr, 0,
     nullptr, nullptr, nullptr, 0},
    {"pace", "pace", KIND_NUMBER, PACE_MIN, PACE_FULL, PACE_FULL, "PERCENT",
     "play at PERCENT of the game's speed, 25 to 100",
     "Play at *PERCENT* of the game's speed, from 25 to 100: "
     "each frame's sleep of the level table is multiplied by 100/*PERCENT*, "
     "and the levels that do not sleep take the last sleep there is, multiplied the same way. "
     "Below 100 the title of the `dotwick` window says the pace.", nullptr, nullptr, nullptr, 1,
     [](Options *o) { return &o->pace; }, nullptr, nullptr, 0},
    {"config", nullptr, KIND_FILE, 0, 0, 0, "FILE",
     "read the settings from FILE",
     "Read the settings from *FILE* instead of the usual settings file.", nullptr, nullptr, nullptr, 0,
     nullptr, [](Options *o) { return &o->config; }, nullptr, 0},
    {"record", nullptr, KIND_FILE, 0, 0, 0, "FILE",
     "record the first game as a demo in FILE",
     "Record the first game as a demo in *FILE*: "
     "its maps, every frame's key and random draws, and a check of every picture. "
     "The game is not changed by it; a file that cannot be written is named once on standard error "
     "and the game goes on unrecorded. "
     "A *FILE* that is a file the run reads or keeps (a map the game will read, the kept scores, "
     "their lock or temporary files, the settings file; through links too), "
     "or that is neither a plain file nor a new name, is named with the reason on standard error, "
     "with status 2, before any display opens.", nullptr, nullptr, nullptr, 0,
     nullptr, [](Options *o) { return &o->record_path; }, nullptr, 0},
    {"playdemo", nullptr, KIND_FILE, 0, 0, 0, "FILE",
     "play the demo in FILE, checking every picture",
     "Play the demo in *FILE* from its first level, checking every picture and reading no map file; "
     "only the quit keys, the close button and `P` act. "
     "At the end the program prints *Demo FILE: N frames, score S, played exactly* and ends with status 0, "
     "or, at the first picture that does not match, *Demo FILE: out of step at frame N (level L)* "
     "on standard error, with status 1.", nullptr, nullptr, nullptr, 0,
     nullptr, [](Options *o) { return &o->demo_path; }, [](Options *o) { return &o->demo_timed; }, 0},
    {"timedemo", nullptr, KIND_FILE, 0, 0, 0, "FILE",
     "play the demo in FILE with no sleeps and time it",
     "As `--playdemo`, with no sleeps and only the last picture shown; "
     "prints *Demo FILE: N frames in T s (F frames/s).* "
     "A file that is no sound demo is named with the reason on standard error, with status 2, "
     "before any display opens. "
     "A file that ends before its closing record plays up to its last whole frame and prints "
     "*Demo FILE: cut short after N frames (level L), score S* with status 0.", nullptr, nullptr, nullptr, 0,
     nullptr, [](Options *o) { return &o->demo_path; }, [](Options *o) { return &o->demo_timed; }, 1},
    {"seed", nullptr, KIND_NUMBER, 0, 2147483647, 0, "N",
     "play with the ghosts' draws from a portable generator\n"
     "seeded with N",
     "Deal the ghosts' random draws from the portable generator seeded with *N* (0 to 2147483647), "
     "the same on every platform; a recording stores the seed instead of the draws.",
     nullptr, nullptr, nullptr, 0,
     [](Options *o) { return &o->seed; }, nullptr, [](Options *o) { return &o->seeded; }, 1},
    {"speed", nullptr, KIND_DOUBLING, 2, 8, 1, "N",
     "play a demo N (2, 4 or 8) times as fast",
     "With `--playdemo`, watch the demo *N* times as fast (2, 4 or 8): every sleep divided by *N*.",
     nullptr, nullptr, nullptr, 0,
     [](Options *o) { return &o->speed; }, nullptr, nullptr, 0},
    {"help", nullptr, KIND_HELP, 0, 0, 0, nullptr,
     "show this help and exit",
     "Show the options, and where the settings file is looked for, on standard output, "
     "and exit with status 0.", nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0},
    {"version", nullptr, KIND_VERSION, 0, 0, 0, nullptr,
     "show the version and exit",
     "Show the program's name and version (*dotwick 1.00*, or *dotwick_con 1.00* from the console program) "
     "on standard output, and exit with status 0.", nullptr, nullptr, nullptr, 0,
     nullptr, nullptr, nullptr, 0},
};
// clang-format on

constexpr std::int32_t ROW_COUNT = static_cast<std::int32_t>(sizeof OPTION_ROWS / sizeof OPTION_ROWS[0]);

// Longer than any settings file a player writes.
constexpr std::size_t SETTINGS_MAX_BYTES = 65536;

// --help's column for the lines: "  --name VALUE" padded to it.
constexpr std::size_t HELP_COLUMN = 18;

// Where a value comes from: its messages name the option as it was written.
enum From : std::int32_t {
    FROM_COMMAND_LINE = 0,  // "--pace"
    FROM_SETTINGS = 1,      // "pace"
};

// The names a settings file gave: the options point into them.
std::string settings_names[ROW_COUNT];

// The version as the version record writes it: 1.00.
std::string version() { return DOTWICK_VERSION; }

// One form's lines of --help: "  --name VALUE" padded to the column, then
// the help, its '\n's going on at the column.
std::string help_form(const char *name, const char *value_name, const char *help)
{
    std::string lines = std::string("  --") + name + (value_name ? std::string(" ") + value_name : "");
    lines.resize(std::max(HELP_COLUMN, lines.size() + 1), ' ');
    for (const char *c = help; *c; ++c)
        lines += *c == '\n' ? "\n" + std::string(HELP_COLUMN, ' ') : std::string(1, *c);
    return lines + "\n";
}

// One row's lines of --help: its form, and its second form's.
std::string help_lines(const OptionRow &row)
{
    const std::string lines = help_form(row.name, row.value_name, row.help);
    return row.also_value ? lines + help_form(row.name, row.also_value, row.also_help) : lines;
}

// --help's text; "{}" stands for the settings file, when the platform has one.
std::string help_text(bool has_settings_file)
{
    std::string text = std::string("Usage: ") + program_name() + " [OPTION]...\n";
    for (const OptionRow &row : OPTION_ROWS)
        text += help_lines(row);
    return text + "\nSettings (name = value lines, as the manual page lists them) are read from\n" +
           (has_settings_file ? "{},\nor from the file --config names" : "the file --config names") +
           "; the command line wins over them.\n";
}

OptionsOutcome answer_help()
{
    const std::string path = settings_path();
    say(SAY_OUT_NOTICE, help_text(!path.empty()), {path});
    return OPTIONS_DONE;
}

// The usage on stderr after why, which names what the user wrote.
OptionsOutcome bad_usage(const std::string &why)
{
    const std::string name = program_name();
    say(SAY_ERROR_NOTICE, "{}: {}\nUsage: {} [OPTION]...\nTry '{} --help' for the options.\n",
        {name, why, name, name});
    return OPTIONS_BAD;
}

// The row called name on the command line (from the command line) or in a
// settings file, or null.
const OptionRow *find_row(const std::string &name, From from)
{
    for (const OptionRow &row : OPTION_ROWS) {
        const char *own = from == FROM_COMMAND_LINE ? row.name : row.setting;
        if (own && name == own)
            return &row;
    }
    return nullptr;
}

// What a row's value may be, as its refusal says it: "25 to 100".
std::string takes(const OptionRow &row)
{
    const std::string range = std::to_string(row.low) + " to " + std::to_string(row.high);
    switch (row.kind) {
    case KIND_SWITCH:
        return "yes or no";
    case KIND_ZOOM:
        return range + " or auto";
    case KIND_DOUBLING: {
        std::string list = std::to_string(row.low);
        for (std::int32_t n = row.low * 2; n <= row.high; n *= 2)
            list += (n * 2 > row.high ? " or " : ", ") + std::to_string(n);
        return list;
    }
    default:
        return range;
    }
}

// A number of row's kind and range, in no more digits than its highest has;
// -1 for anything else. Zoom's "auto" is ZOOM_AUTO.
std::int64_t read_number(const OptionRow &row, const std::string &text)
{
    if (row.kind == KIND_ZOOM && text == "auto")
        return ZOOM_AUTO;
    if (text.empty() || text.size() > std::to_string(row.high).size() ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const std::int64_t n = std::stoll(text);
    if (n < row.low || n > row.high)
        return -1;
    for (std::int64_t step = row.low; row.kind == KIND_DOUBLING && step != n; step *= 2)
        if (step > n)
            return -1;
    return n;
}

// yes/no, true/false, on/off, 1/0 as 1 or 0; -1 for anything else.
std::int32_t read_switch(const std::string &text)
{
    if (text == "yes" || text == "true" || text == "on" || text == "1")
        return 1;
    if (text == "no" || text == "false" || text == "off" || text == "0")
        return 0;
    return -1;
}

// Takes row's value into options: text, which stays alive in lasting for a
// name (a switch on the command line has none and is on); the reason it
// cannot, naming the option as from writes it, or "".
std::string take_value(Options *options, const OptionRow &row, const std::string &text, const char *lasting,
                       From from)
{
    const std::string name = from == FROM_COMMAND_LINE ? std::string("--") + row.name : row.setting;
    if (row.kind == KIND_FOLDER || row.kind == KIND_FILE) {
        if (text.empty())
            return name + (row.kind == KIND_FOLDER ? " needs a folder" : " needs a file");
        if (text.find('\0') != std::string::npos)
            return name + " takes a name without a NUL byte, not '" + text + "'";
        *row.text(options) = lasting;
    } else {
        const std::int64_t n = row.kind == KIND_SWITCH ? (from == FROM_COMMAND_LINE ? 1 : read_switch(text))
                                                       : read_number(row, text);
        if (n < 0)
            return name + " takes " + takes(row) + ", not '" + text + "'";
        *row.number(options) = static_cast<std::int32_t>(n);
    }
    if (row.marked)
        *row.marked(options) = row.mark;
    return "";
}

// Own keys: "left = Q LEFT", a line an action, its keys by the layer's names
// (key_by_name) apart by blanks or commas. A key another action has (by its
// own line or by default) is refused.
struct KeyedAction {
    const char *name;
    std::int32_t action;
};
// clang-format off
constexpr KeyedAction KEYED[KEYED_ACTIONS] = {
    {"left", ACTION_LEFT}, {"up", ACTION_UP}, {"down", ACTION_DOWN}, {"right", ACTION_RIGHT},
    {"quit", ACTION_QUIT}, {"pause", ACTION_PAUSE}, {"next-level", ACTION_NEXT_LEVEL},
    {"extra-life", ACTION_EXTRA_LIFE}, {"end-game", ACTION_END_GAME},
};
// clang-format on

// The row of KEYED called name, or -1.
std::int32_t keyed_row(const std::string &name)
{
    for (std::int32_t row = 0; row < KEYED_ACTIONS; ++row)
        if (name == KEYED[row].name)
            return row;
    return -1;
}

// The keys row has as options stand: its settings line's, or the defaults.
std::int32_t keys_now(const Options *options, std::int32_t row, std::int32_t *out)
{
    const ActionKeySet &set = options->keys[row];
    if (set.count < 0) {
        int keys[ACTION_KEYS_MAX];
        const int count = keys_of_action(KEYED[row].action, keys);
        for (int i = 0; i < count; ++i)
            out[i] = keys[i];
        return count;
    }
    for (std::int32_t i = 0; i < set.count; ++i)
        out[i] = set.keys[i];
    return set.count;
}

// The other action that has key k as options stand, or -1.
std::int32_t other_action_with(const Options *options, std::int32_t row, std::int32_t k)
{
    for (std::int32_t other = 0; other < KEYED_ACTIONS; ++other) {
        std::int32_t keys[ACTION_KEYS_MAX];
        const std::int32_t count = other == row ? 0 : keys_now(options, other, keys);
        for (std::int32_t i = 0; i < count; ++i)
            if (keys[i] == k)
                return other;
    }
    return -1;
}

// Takes one action's keys from a settings line's value; the reason it cannot, or "".
std::string apply_keys(Options *options, std::int32_t row, const std::string &value)
{
    ActionKeySet set{0, {}};
    std::size_t start = value.find_first_not_of(" \t,");
    while (start != std::string::npos) {
        const std::size_t end = value.find_first_of(" \t,", start);
        const std::string name = value.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? end : value.find_first_not_of(" \t,", end);
        const int k = name.find('\0') == std::string::npos ? key_by_name(name.c_str()) : -1;
        if (k < 0)
            return "no key is called '" + name + "'";
        const std::int32_t other = other_action_with(options, row, k);
        if (other >= 0)
            return "key " + name + " is already a key of " + KEYED[other].name + ": a key serves one action";
        bool twice = false;
        for (std::int32_t i = 0; i < set.count; ++i)
            twice = twice || set.keys[i] == k;
        if (twice)
            continue;
        if (set.count == ACTION_KEYS_MAX)
            return std::string(KEYED[row].name) + " takes at most " + std::to_string(ACTION_KEYS_MAX) + " keys";
        set.keys[set.count++] = k;
    }
    if (set.count == 0)
        return std::string(KEYED[row].name) + " needs a key";
    options->keys[row] = set;
    return "";
}

// Text without the blanks at either end.
std::string trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A value without a comment after it: from a "#" that follows a blank.
std::string without_comment(const std::string &value)
{
    for (std::size_t at = value.find('#'); at != std::string::npos; at = value.find('#', at + 1))
        if (at == 0 || value[at - 1] == ' ' || value[at - 1] == '\t')
            return trimmed(value.substr(0, at));
    return trimmed(value);
}

// A folder's value: the whole text when a folder of that name is there (so
// a name holding " #" goes on working), or the text before its comment.
std::string folder_value(const std::string &whole)
{
    std::error_code error;
    if (whole != without_comment(whole) && std::filesystem::is_directory(trimmed(whole), error))
        return trimmed(whole);
    return without_comment(whole);
}

// Which settings lines are taken.
enum Taken : std::int32_t {
    TAKE_ALL = 0,
    TAKE_PLAY = 1,  // only those that change play
};

// Takes one line of a settings file; the reason it cannot, or "".
std::string apply_settings_line(Options *options, const std::string &text, Taken taken)
{
    const std::string line = trimmed(text);
    if (line.empty() || line[0] == '#')
        return "";
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return "not a 'name = value' line";
    const std::string name = trimmed(line.substr(0, equals));
    const std::string whole = line.substr(equals + 1);
    const OptionRow *row = find_row(name, FROM_SETTINGS);
    if (taken == TAKE_PLAY && !(row && row->changes_play))
        return "'" + name + "' is no setting that changes play";
    if (keyed_row(name) >= 0)
        return apply_keys(options, keyed_row(name), without_comment(whole));
    if (!row)
        return "no setting is called '" + name + "'";
    const std::int32_t index = static_cast<std::int32_t>(row - OPTION_ROWS);
    settings_names[index] = row->kind == KIND_FOLDER ? folder_value(whole) : without_comment(whole);
    return take_value(options, *row, settings_names[index], settings_names[index].c_str(), FROM_SETTINGS);
}

// Takes text's lines; the first line's number and reason for each one that
// cannot be used, as "{}" marks for the door, and its names.
void apply_settings_lines(Options *options, const std::string &text, Taken taken, std::vector<std::string> *bad)
{
    std::size_t start = 0;
    for (std::int32_t number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string why = apply_settings_line(options, text.substr(start, end - start), taken);
        if (!why.empty()) {
            bad->push_back(std::to_string(number));
            bad->push_back(why);
        }
        start = end + 1;
    }
}

// Reads at most SETTINGS_MAX_BYTES + 1 bytes of the file at path; false
// when it cannot be read, with errno saying why.
bool read_whole(const std::string &path, std::string *text)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char block[4096];
    std::size_t got = 0;
    while (text->size() <= SETTINGS_MAX_BYTES && (got = std::fread(block, 1, sizeof block, file)) > 0)
        text->append(block, got);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    errno = error;
    return !failed;
}

// The options before the settings file and the command line: the table's
// defaults, and the layer's keys.
void set_defaults(Options *options)
{
    for (const OptionRow &row : OPTION_ROWS) {
        if (row.number)
            *row.number(options) = row.preset;
        if (row.text)
            *row.text(options) = nullptr;
        if (row.marked)
            *row.marked(options) = 0;
    }
    for (ActionKeySet &set : options->keys)
        set.count = -1;
}

// Reads the command line over options, as they stand.
OptionsOutcome read_command_line(Options *options, int argc, char **argv)
{
    OptionsOutcome last = OPTIONS_PLAY;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--" && i + 1 == argc)
            break;
        if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0)
            return bad_usage("unexpected argument '" + arg + "'");
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        const OptionRow *row = find_row(name, FROM_COMMAND_LINE);
        if (!row)
            return bad_usage("unknown option '--" + name + "'");
        const bool takes_value = row->value_name != nullptr;
        const char *value = nullptr;
        if (equals != std::string::npos && !takes_value)
            return bad_usage("option '--" + name + "' takes no value");
        if (equals != std::string::npos)
            value = argv[i] + equals + 1;
        else if (takes_value && i + 1 == argc)
            return bad_usage("option '--" + name + "' needs a value");
        else if (takes_value)
            value = argv[++i];
        if (row->kind == KIND_HELP)
            return answer_help();
        if (row->kind == KIND_VERSION) {
            say(SAY_OUT_NOTICE, "{} {}\n", {program_name(), version()});
            return OPTIONS_DONE;
        }
        if (row->kind == KIND_SCORES) {
            last = OPTIONS_SCORES;
            continue;
        }
        const std::string why = take_value(options, *row, value ? value : "", value, FROM_COMMAND_LINE);
        if (!why.empty())
            return bad_usage(why);
        if (options->record_path && options->demo_path)
            return bad_usage("--record does not go with --playdemo or --timedemo");
    }
    // A demo carries its own draws, and only a playback has a speed.
    if (options->seeded && options->demo_path)
        return bad_usage("--seed does not go with --playdemo or --timedemo: a demo carries its draws");
    if (options->speed > 1 && (!options->demo_path || options->demo_timed))
        return bad_usage("--speed goes with --playdemo");
    return last;
}

// A row's value as its settings line writes it.
std::string setting_value(const OptionRow &row, Options *options)
{
    if (row.text)
        return *row.text(options) ? *row.text(options) : "";
    const std::int32_t n = *row.number(options);
    if (row.kind == KIND_SWITCH)
        return n ? "yes" : "no";
    return row.kind == KIND_ZOOM && n == ZOOM_AUTO ? "auto" : std::to_string(n);
}

}  // namespace

std::int32_t option_row_count() { return ROW_COUNT; }

const OptionRow &option_row(std::int32_t index) { return OPTION_ROWS[index]; }

void bind_settings_keys(const Options *options)
{
    for (std::int32_t row = 0; row < KEYED_ACTIONS; ++row) {
        const ActionKeySet &set = options->keys[row];
        if (set.count < 0)
            continue;
        int keys[ACTION_KEYS_MAX];
        for (std::int32_t i = 0; i < set.count; ++i)
            keys[i] = set.keys[i];
        bind_action_keys(KEYED[row].action, keys, set.count);
    }
}

std::string settings_path()
{
    const std::string folder = gfx_config_folder();
    return folder.empty() ? "" : folder + "dotwick.conf";
}

void read_settings_text(Options *options, const std::string &text, const std::string &file)
{
    std::vector<std::string> bad;
    apply_settings_lines(options, text, TAKE_ALL, &bad);
    std::string lines;
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < bad.size(); i += 2) {
        lines += "{}: {}:{}: {}; the line is ignored\n";
        names.insert(names.end(), {program_name(), file, bad[i], bad[i + 1]});
    }
    if (!lines.empty())
        say_named(SAY_ERROR_NOTICE, lines, names.data(), names.size());
}

void read_settings_file(Options *options, const std::string &path, bool named)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found && !named)
        return;
    std::string text, why;
    if (status.type() == std::filesystem::file_type::not_found)
        why = "no such file";
    else if (status.type() != std::filesystem::file_type::regular)
        why = "not a plain file";  // a folder, or a FIFO that would hold the game
    else if (!read_whole(path, &text))
        why = std::string("cannot be read: ") + std::strerror(errno);
    else if (text.size() > SETTINGS_MAX_BYTES)
        why = "too long for a settings file";
    if (why.empty())
        read_settings_text(options, text, path);
    else
        say(SAY_ERROR_NOTICE, "{}: settings file {} is not read: {}\n", {program_name(), path, why});
}

std::string play_settings_text(const Options *options)
{
    Options copy = *options;
    std::string text;
    for (const OptionRow &row : OPTION_ROWS)
        if (row.changes_play)
            text += std::string(row.setting) + " = " + setting_value(row, &copy) + "\n";
    return text;
}

bool read_play_settings(Options *options, const std::string &text, std::string *fault)
{
    Options taken = *options;
    std::vector<std::string> bad;
    apply_settings_lines(&taken, text, TAKE_PLAY, &bad);
    if (!bad.empty()) {
        *fault = "line " + bad[0] + ": " + bad[1];
        return false;
    }
    *options = taken;
    return true;
}

OptionsOutcome parse_options(Options *options, int argc, char **argv)
{
    set_defaults(options);
    // A first reading finds --config and answers or refuses the command line
    // before any file is read; the second wins over the file.
    Options first = *options;
    const OptionsOutcome outcome = read_command_line(&first, argc, argv);
    if (outcome != OPTIONS_PLAY && outcome != OPTIONS_SCORES)
        return outcome;
    const std::string path = first.config ? first.config : settings_path();
    if (!path.empty())
        read_settings_file(options, path, first.config != nullptr);
    return read_command_line(options, argc, argv);
}
