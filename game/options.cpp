// The command line: long options, each as "--name value" or "--name=value".
#include "game/options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>

#include "util/text.h"

namespace {

// Longer than any settings file a player writes.
constexpr std::size_t SETTINGS_MAX_BYTES = 65536;

constexpr const char *OPTION_LINES =
    "  --zoom N        draw every pixel as an N x N block, N from 1 to 8\n"
    "  --zoom auto     the largest zoom whose window fits the desktop\n"
    "  --fullscreen    fill the desktop at its own resolution, the game centred\n"
    "                  at the largest zoom that fits (no change of display mode)\n"
    "  --autopause     pause play when the window loses the keyboard focus\n"
    "  --maps DIR      read map00.txt, map01.txt and map02.txt from DIR\n"
    "  --keep-scores   keep the best score and the last games between runs\n"
    "  --scores        show the kept best score and last games, and exit\n"
    "  --pace PERCENT  play at PERCENT of the game's speed, 25 to 100\n"
    "  --config FILE   read the settings from FILE\n"
    "  --record FILE   record the first game as a demo in FILE\n"
    "  --playdemo FILE play the demo in FILE, checking every picture\n"
    "  --timedemo FILE play the demo in FILE with no sleeps and time it\n"
    "  --speed N       with --playdemo, watch N times as fast: 2, 4 or 8\n"
    "  --seed N        take the ghosts' draws from the portable generator seeded\n"
    "                  with N, 0 to 2147483647 (the seed goes into a recording)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n";

// The version as the version record writes it: 1.00.
std::string version() { return DOTWICK_VERSION; }

std::string usage_line() { return std::string("Usage: ") + program_name() + " [OPTION]...\n"; }

// Where --help says the settings are looked for.
std::string settings_lines()
{
    const std::string path = settings_path();
    return "\nSettings (name = value lines, as the manual page lists them) are read from\n" +
           (path.empty() ? std::string("the file --config names") : path + ",\nor from the file --config names") +
           "; the command line wins over them.\n";
}

OptionsOutcome answer(const std::string &text)
{
    show_notice(text.c_str(), 0);
    return OPTIONS_DONE;
}

// The usage on stderr after why, whose quoted arguments are already escaped.
OptionsOutcome bad_usage(const std::string &why)
{
    const std::string name = program_name();
    show_notice((name + ": " + why + "\n" + usage_line() + "Try '" + name + " --help' for the options.\n").c_str(), 1);
    return OPTIONS_BAD;
}

// A zoom of 1 to ZOOM_MAX, or "auto"; -1 for anything else.
std::int32_t read_zoom(const std::string &text)
{
    if (text == "auto")
        return ZOOM_AUTO;
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + ZOOM_MAX)
        return -1;
    return text[0] - '0';
}

enum OptionName : std::int32_t {
    OPT_ZOOM,
    OPT_FULLSCREEN,
    OPT_AUTOPAUSE,
    OPT_MAPS,
    OPT_HELP,
    OPT_VERSION,
    OPT_KEEP_SCORES,
    OPT_SCORES,
    OPT_PACE,
    OPT_CONFIG,
    OPT_RECORD,
    OPT_PLAYDEMO,
    OPT_TIMEDEMO,
    OPT_SPEED,
    OPT_SEED,
};

struct OptionRow {
    const char *name;  // without its leading "--"
    OptionName option;
    bool takes_value;
};

// clang-format off
constexpr OptionRow OPTION_ROWS[] = {
    {"zoom",      OPT_ZOOM,      true},  {"fullscreen", OPT_FULLSCREEN, false},
    {"autopause", OPT_AUTOPAUSE, false}, {"maps",       OPT_MAPS,       true},
    {"help",      OPT_HELP,      false}, {"version",    OPT_VERSION,    false},
    {"keep-scores", OPT_KEEP_SCORES, false}, {"scores", OPT_SCORES, false},
    {"pace",        OPT_PACE,        true},  {"config", OPT_CONFIG, true},
    {"record",    OPT_RECORD,    true},  {"playdemo",   OPT_PLAYDEMO,   true},
    {"timedemo",  OPT_TIMEDEMO,  true},  {"speed",      OPT_SPEED,      true},
    {"seed",      OPT_SEED,      true},
};
// clang-format on

const OptionRow *find_option(const std::string &name)
{
    for (const OptionRow &row : OPTION_ROWS)
        if (name == row.name)
            return &row;
    return nullptr;
}

// A pace of PACE_MIN to PACE_FULL percent, in digits; -1 for anything else.
std::int32_t read_pace(const std::string &text)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const std::int32_t pace = std::stoi(text);
    return pace >= PACE_MIN && pace <= PACE_FULL ? pace : -1;
}

// A whole number of digits from 0 to SEED_MAX; -1 for anything else.
std::int32_t read_seed(const std::string &text)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const long long seed = std::stoll(text);
    return seed <= SEED_MAX ? static_cast<std::int32_t>(seed) : -1;
}

// Takes --record, --playdemo or --timedemo and its file; a game is either
// recorded or played back, not both.
OptionsOutcome take_demo_option(Options *options, const OptionRow &row, const char *value)
{
    const std::string name = std::string("--") + row.name;
    if (value[0] == '\0')
        return bad_usage(name + " needs a file");
    if (row.option == OPT_RECORD)
        options->record_path = value;
    else
        options->demo_path = value;
    if (row.option != OPT_RECORD)
        options->demo_timed = row.option == OPT_TIMEDEMO;
    if (options->record_path && options->demo_path)
        return bad_usage("--record does not go with --playdemo or --timedemo");
    return OPTIONS_PLAY;
}

// Takes one option and its value (null for none).
OptionsOutcome apply_option(Options *options, const OptionRow &row, const char *value)
{
    switch (row.option) {
    case OPT_ZOOM:
        options->display.zoom = read_zoom(value);
        if (options->display.zoom < 0)
            return bad_usage(std::string("--zoom takes 1 to 8 or auto, not '") + shown_name(value) + "'");
        return OPTIONS_PLAY;
    case OPT_FULLSCREEN:
        options->display.fullscreen = 1;
        return OPTIONS_PLAY;
    case OPT_AUTOPAUSE:
        options->display.autopause = 1;
        return OPTIONS_PLAY;
    case OPT_MAPS:
        if (value[0] == '\0')
            return bad_usage("--maps needs a folder");
        options->maps_dir = value;
        return OPTIONS_PLAY;
    case OPT_KEEP_SCORES:
        options->keep_scores = 1;
        return OPTIONS_PLAY;
    case OPT_SCORES:
        return OPTIONS_SCORES;
    case OPT_PACE:
        options->pace = read_pace(value);
        if (options->pace < 0)
            return bad_usage(std::string("--pace takes 25 to 100, not '") + shown_name(value) + "'");
        return OPTIONS_PLAY;
    case OPT_CONFIG:
        if (value[0] == '\0')
            return bad_usage("--config needs a file");
        options->config = value;
        return OPTIONS_PLAY;
    case OPT_RECORD:
    case OPT_PLAYDEMO:
    case OPT_TIMEDEMO:
        return take_demo_option(options, row, value);
    case OPT_SPEED:
        options->speed = std::string(value) == "2" ? 2 : std::string(value) == "4" ? 4 : std::string(value) == "8" ? 8 : -1;
        if (options->speed < 0)
            return bad_usage(std::string("--speed takes 2, 4 or 8, not '") + shown_name(value) + "'");
        return OPTIONS_PLAY;
    case OPT_SEED:
        options->seed = read_seed(value);
        options->seeded = 1;
        if (options->seed < 0)
            return bad_usage(std::string("--seed takes 0 to 2147483647, not '") + shown_name(value) + "'");
        return OPTIONS_PLAY;
    case OPT_HELP:
        return answer(usage_line() + OPTION_LINES + settings_lines());
    case OPT_VERSION:
        return answer(std::string(program_name()) + " " + version() + "\n");
    }
    return OPTIONS_PLAY;
}

// The settings file: "name = value" for the options that set how the game is
// played; the command line's flags take yes or no there.

// The options a settings line may set.
constexpr OptionName SETTINGS[] = {OPT_ZOOM, OPT_FULLSCREEN, OPT_AUTOPAUSE, OPT_MAPS, OPT_KEEP_SCORES, OPT_PACE};

// The maps folder a settings file named; options point into it.
std::string settings_maps;

bool is_setting(OptionName option)
{
    for (OptionName setting : SETTINGS)
        if (setting == option)
            return true;
    return false;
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

// Sets a yes-or-no setting; the reason it cannot, or "".
std::string set_switch(std::int32_t *field, const char *name, const std::string &value)
{
    const std::int32_t on = read_switch(value);
    if (on < 0)
        return std::string(name) + " takes yes or no, not '" + value + "'";
    *field = on;
    return "";
}

// Takes one setting's value into options; the reason it cannot, or "".
std::string apply_setting(Options *options, const OptionRow &row, const std::string &value)
{
    switch (row.option) {
    case OPT_ZOOM:
        if (read_zoom(value) < 0)
            return "zoom takes 1 to 8 or auto, not '" + value + "'";
        options->display.zoom = read_zoom(value);
        return "";
    case OPT_FULLSCREEN:
        return set_switch(&options->display.fullscreen, row.name, value);
    case OPT_AUTOPAUSE:
        return set_switch(&options->display.autopause, row.name, value);
    case OPT_KEEP_SCORES:
        return set_switch(&options->keep_scores, row.name, value);
    case OPT_MAPS:
        if (value.empty())
            return "maps needs a folder";
        settings_maps = value;
        options->maps_dir = settings_maps.c_str();
        return "";
    case OPT_PACE:
        if (read_pace(value) < 0)
            return "pace takes 25 to 100, not '" + value + "'";
        options->pace = read_pace(value);
        return "";
    default:
        return "";
    }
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
        const int k = key_by_name(name.c_str());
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

// Takes one line of a settings file; the reason it cannot, or "".
std::string apply_settings_line(Options *options, const std::string &text)
{
    const std::string line = trimmed(text);
    if (line.empty() || line[0] == '#')
        return "";
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return "not a 'name = value' line";
    const std::string name = trimmed(line.substr(0, equals));
    if (keyed_row(name) >= 0)
        return apply_keys(options, keyed_row(name), trimmed(line.substr(equals + 1)));
    const OptionRow *row = find_option(name);
    if (!row || !is_setting(row->option))
        return "no setting is called '" + name + "'";
    return apply_setting(options, *row, trimmed(line.substr(equals + 1)));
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

// The options before the settings file and the command line.
void set_defaults(Options *options)
{
    options->display = {1, 0, 0};
    options->maps_dir = nullptr;
    options->record_path = nullptr;
    options->demo_path = nullptr;
    options->demo_timed = 0;
    options->seeded = 0;
    options->seed = 0;
    options->speed = 1;
    options->keep_scores = 0;
    options->pace = PACE_FULL;
    options->config = nullptr;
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
            return bad_usage("unexpected argument '" + shown_name(arg.c_str()) + "'");
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        const OptionRow *row = find_option(name);
        if (!row)
            return bad_usage("unknown option '--" + shown_name(name.c_str()) + "'");
        const char *value = nullptr;
        if (equals != std::string::npos && !row->takes_value)
            return bad_usage("option '--" + name + "' takes no value");
        if (equals != std::string::npos)
            value = argv[i] + equals + 1;
        else if (row->takes_value && i + 1 == argc)
            return bad_usage("option '--" + name + "' needs a value");
        else if (row->takes_value)
            value = argv[++i];
        const OptionsOutcome outcome = apply_option(options, *row, value);
        if (outcome == OPTIONS_SCORES)
            last = outcome;
        else if (outcome != OPTIONS_PLAY)
            return outcome;
    }
    if (options->speed != 1 && !(options->demo_path && !options->demo_timed))
        return bad_usage("--speed goes with --playdemo");
    if (options->seeded && options->demo_path)
        return bad_usage("--seed does not go with --playdemo or --timedemo: a demo carries its draws");
    return last;
}

}  // namespace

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
    std::string bad;
    std::size_t start = 0;
    for (std::int32_t number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string why = apply_settings_line(options, text.substr(start, end - start));
        if (!why.empty())
            bad += std::string(program_name()) + ": " + shown_name(file.c_str()) + ":" +
                   std::to_string(number) + ": " + shown_name(why.c_str()) + "; the line is ignored\n";
        start = end + 1;
    }
    if (!bad.empty())
        show_notice(bad.c_str(), 1);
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
        show_notice((std::string(program_name()) + ": settings file " + path + " is not read: " + why +
                     "\n").c_str(), 1);
}

// The options that change play: their settings lines are what a demo carries.
constexpr OptionName PLAY_SETTINGS[] = {OPT_PACE};

std::string play_settings_text(const Options *options)
{
    return "pace = " + std::to_string(options->pace) + "\n";
}

bool read_play_settings(Options *options, const std::string &text, std::string *fault)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        const OptionRow *row = equals == std::string::npos ? nullptr : find_option(trimmed(line.substr(0, equals)));
        bool changes_play = false;
        for (OptionName option : PLAY_SETTINGS)
            changes_play = changes_play || (row && row->option == option);
        std::string why = changes_play ? apply_setting(options, *row, trimmed(line.substr(equals + 1)))
                                       : "no setting that changes play is called '" + trimmed(line.substr(0, equals)) + "'";
        if (!why.empty()) {
            *fault = why;
            return false;
        }
    }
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
