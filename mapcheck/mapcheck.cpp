// dotwick_mapcheck: reads map files with the game's own reader and names,
// cell by cell, everything in them that would spoil a level, and what the
// game would do about it. Exit status 0 when every file is sound, 1 when one
// is not, 2 for a bad command line. No display is opened. A report that
// could not be written (a full disk, a closed pipe) ends with status 1 and a
// line on stderr, whatever the maps held.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "mapcheck/check_map.h"

namespace {

constexpr const char *USAGE = "usage: dotwick_mapcheck [--help] [--version] FILE...\n";

constexpr const char *HELP =
    "Checks Dotwick map files with the game's own reader and lists, cell by cell\n"
    "(column, row), everything that would spoil a level and what the game would do\n"
    "about it. The exit status is 0 when every file is sound, 1 when one is not,\n"
    "2 for a bad command line.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         the arguments after it are all file names\n";

// The game's version as its version record writes it: 1.00.
void print_version()
{
    std::printf("dotwick_mapcheck %s\n", DOTWICK_VERSION);
}

// The exit status once everything is written: status, or 1 with a line on
// stderr when standard output lost any of it.
int finish(int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout))
        return status;
    const int error = errno;
    say(SAY_ERROR, error ? "dotwick_mapcheck: the report could not be written: {}\n"
                         : "dotwick_mapcheck: the report could not be written\n",
        {error ? std::strerror(error) : ""});
    return 1;
}

int bad_usage(const char *why, const char *arg)
{
    say(SAY_ERROR, std::string("dotwick_mapcheck: ") + why + "{}\n", {arg});
    std::fputs(USAGE, stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    // A reader that has gone (a closed pipe) makes a failed write, which
    // finish() reports, rather than a signal that ends the checker without a
    // word: the game ignores it the same way.
    std::signal(SIGPIPE, SIG_IGN);
    // Options come before the file names; "--" ends them.
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
        const char *arg = argv[first];
        if (std::strcmp(arg, "--") == 0) {
            ++first;
            break;
        }
        if (std::strcmp(arg, "--help") == 0) {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return finish(0);
        }
        if (std::strcmp(arg, "--version") == 0) {
            print_version();
            return finish(0);
        }
        return bad_usage("unknown option ", arg);
    }
    if (first >= argc) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    bool sound = true;
    for (int i = first; i < argc; ++i)
        sound = check_map_file(argv[i]) && sound;
    return finish(sound ? 0 : 1);
}
