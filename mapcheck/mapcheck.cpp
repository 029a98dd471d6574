// dotwick_mapcheck: reads map files with the game's own reader and names,
// cell by cell, everything in them that would spoil a level, and what the
// game would do about it. It reads the three mazes of a shared link too
// (--link), and writes them as map files (--unpack). Exit status 0 when every file is sound, 1 when one
// is not, 2 for a bad command line. No display is opened. A report that
// could not be written (a full disk, a closed pipe) ends with status 1 and a
// line on stderr, whatever the maps held.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/maze.h"
#include "mapcheck/check_map.h"
#include "mapcheck/maze_link.h"
#include "util/text.h"

namespace {

constexpr const char *USAGE =
    "usage: dotwick_mapcheck [--help] [--version] FILE...\n"
    "       dotwick_mapcheck --link ADDRESS|FILE [--unpack DIR]\n";

constexpr const char *HELP =
    "Checks Dotwick map files with the game's own reader and lists, cell by cell\n"
    "(column, row), everything that would spoil a level and what the game would do\n"
    "about it. The exit status is 0 when every file is sound, 1 when one is not,\n"
    "2 for a bad command line.\n"
    "\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "  --link ADDRESS  check the three maps of a shared link (an address whose\n"
    "                  fragment is #maze=...), or of the link a file holds\n"
    "  --unpack DIR    with --link: write its maps into DIR as map00.txt,\n"
    "                  map01.txt and map02.txt, for dotwick --maps DIR\n"
    "  --              the arguments after it are all file names\n";

// A link file is read up to this many bytes: a link is far shorter.
constexpr std::int32_t LINK_FILE_BYTES = 1 << 16;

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

// The text of a link: the argument itself when it holds a fragment, else
// the text of the file it names, without the blanks around it; false, with
// a line on stderr, when that file cannot be read.
bool link_text(const char *arg, std::string *text)
{
    if (std::strstr(arg, "#maze=") || std::strncmp(arg, "maze=", 5) == 0) {
        *text = arg;
        return true;
    }
    std::FILE *file = open_regular_file(arg);
    if (!file) {
        say(SAY_ERROR, "dotwick_mapcheck: {}: no link in it and no file of that name\n", {arg});
        return false;
    }
    static char bytes[LINK_FILE_BYTES];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, file);
    const bool read = !std::ferror(file);
    std::fclose(file);
    if (!read) {
        say(SAY_ERROR, "dotwick_mapcheck: {}: cannot be read\n", {arg});
        return false;
    }
    std::size_t first = 0, end = n;
    while (first < end && std::strchr(" \t\r\n", bytes[first]) && bytes[first])
        ++first;
    while (end > first && std::strchr(" \t\r\n", bytes[end - 1]) && bytes[end - 1])
        --end;
    text->assign(bytes + first, end - first);
    return true;
}

// Writes bytes as the file path, whole or not at all: a temporary file of
// its own beside it, made exclusively, sent to the disk, then renamed over
// it. False, with a line on stderr, when it could not.
bool replace_file(const std::string &path, const char *bytes, std::size_t n)
{
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    bool written = fd >= 0;
    if (written) {
        const mode_t mask = umask(0);
        umask(mask);
        written = fchmod(fd, 0666 & ~mask) == 0 && write(fd, bytes, n) == static_cast<ssize_t>(n) &&
                  fsync(fd) == 0;
        written = close(fd) == 0 && written;
        written = written && std::rename(temp.c_str(), path.c_str()) == 0;
    }
    if (!written) {
        say(SAY_ERROR, "dotwick_mapcheck: {} could not be written: {}\n", {path, std::strerror(errno)});
        if (fd >= 0)
            std::remove(temp.c_str());
    }
    return written;
}

// Writes the set's maps into the folder dir, made when it is missing.
bool unpack(const MazeSet *set, const char *dir)
{
    if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
        say(SAY_ERROR, "dotwick_mapcheck: {} could not be made: {}\n", {dir, std::strerror(errno)});
        return false;
    }
    bool all = true;
    for (std::int32_t i = 0; i < SET_MAZES; ++i) {
        char text[MAZE_FILE_BYTES];
        maze_file_text(set->cells + i * MAZE_CELLS, text);
        all = replace_file(std::string(dir) + "/" + MAP_FILE_NAMES[i], text, sizeof text) && all;
    }
    return all;
}

// Checks the maps of the link that arg holds or names, each under its
// file's name, and writes them into unpack_dir when it is not null.
int check_link(const char *arg, const char *unpack_dir)
{
    std::string text;
    if (!link_text(arg, &text))
        return finish(1);
    static MazeSet set;
    const LinkRead read = read_link(text.data(), static_cast<std::int32_t>(
        text.size() > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : text.size()), &set);
    if (read.error != LINK_OK) {
        char words[LINK_WORDS_ROOM];
        link_words(&read, words, sizeof words);
        say(SAY_ERROR, "dotwick_mapcheck: {}\n", {words});
        return finish(1);
    }
    bool sound = true;
    for (std::int32_t i = 0; i < SET_MAZES; ++i) {
        const MapRead maze{set.cells + i * MAZE_CELLS, MAZE_CELLS, 0, 0};
        sound = check_map_chars(&maze, MAP_FILE_NAMES[i], stdout, nullptr) && sound;
    }
    const bool unpacked = !unpack_dir || unpack(&set, unpack_dir);
    return finish(sound && unpacked ? 0 : 1);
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
    const char *link = nullptr;
    const char *unpack_dir = nullptr;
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
        const bool is_link = std::strcmp(arg, "--link") == 0;
        if (is_link || std::strcmp(arg, "--unpack") == 0) {
            if (first + 1 >= argc)
                return bad_usage("a value is needed after ", arg);
            (is_link ? link : unpack_dir) = argv[++first];
            continue;
        }
        return bad_usage("unknown option ", arg);
    }
    if (unpack_dir && !link)
        return bad_usage("--unpack needs --link", "");
    if (link && first < argc)
        return bad_usage("--link takes no map files: ", argv[first]);
    if (link)
        return check_link(link, unpack_dir);
    if (first >= argc) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    bool sound = true;
    for (int i = first; i < argc; ++i)
        sound = check_map_file(argv[i]) && sound;
    return finish(sound ? 0 : 1);
}
