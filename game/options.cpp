// The command line: long options, each as "--name value" or "--name=value".
#include "game/options.h"

#include <string>

namespace {

constexpr const char *OPTION_LINES =
    "  --zoom N        draw every pixel as an N x N block, N from 1 to 8\n"
    "  --zoom auto     the largest zoom whose window fits the desktop\n"
    "  --fullscreen    fill the desktop at its own resolution, the game centred\n"
    "                  at the largest zoom that fits (no change of display mode)\n"
    "  --autopause     pause play when the window loses the keyboard focus\n"
    "  --maps DIR      read map00.txt, map01.txt and map02.txt from DIR\n"
    "  --record FILE   record the first game as a demo in FILE\n"
    "  --playdemo FILE play the demo in FILE, checking every picture\n"
    "  --timedemo FILE play the demo in FILE with no sleeps and time it\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n";

// The version as the version record writes it: 1.00.
std::string version()
{
    const std::string minor = std::to_string(DOTWICK_VERSION_MINOR);
    return std::to_string(DOTWICK_VERSION_MAJOR) + (minor.size() < 2 ? ".0" : ".") + minor;
}

std::string usage_line() { return std::string("Usage: ") + program_name() + " [OPTION]...\n"; }

OptionsOutcome answer(const std::string &text)
{
    show_notice(text.c_str(), 0);
    return OPTIONS_DONE;
}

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
    OPT_RECORD,
    OPT_PLAYDEMO,
    OPT_TIMEDEMO,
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
    {"record",    OPT_RECORD,    true},  {"playdemo",   OPT_PLAYDEMO,   true},
    {"timedemo",  OPT_TIMEDEMO,  true},
};
// clang-format on

const OptionRow *find_option(const std::string &name)
{
    for (const OptionRow &row : OPTION_ROWS)
        if (name == row.name)
            return &row;
    return nullptr;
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
            return bad_usage(std::string("--zoom takes 1 to 8 or auto, not '") + value + "'");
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
    case OPT_RECORD:
    case OPT_PLAYDEMO:
    case OPT_TIMEDEMO:
        return take_demo_option(options, row, value);
    case OPT_HELP:
        return answer(usage_line() + OPTION_LINES);
    case OPT_VERSION:
        return answer(std::string(program_name()) + " " + version() + "\n");
    }
    return OPTIONS_PLAY;
}

}  // namespace

OptionsOutcome parse_options(Options *options, int argc, char **argv)
{
    options->display = {1, 0, 0};
    options->maps_dir = nullptr;
    options->record_path = nullptr;
    options->demo_path = nullptr;
    options->demo_timed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--" && i + 1 == argc)
            break;
        if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0)
            return bad_usage("unexpected argument '" + arg + "'");
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        const OptionRow *row = find_option(name);
        if (!row)
            return bad_usage("unknown option '--" + name + "'");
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
        if (outcome != OPTIONS_PLAY)
            return outcome;
    }
    return OPTIONS_PLAY;
}
