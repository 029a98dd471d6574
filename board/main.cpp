// dotwick_board: the high-score board's server. It serves the game's page,
// the board page and the board's API on one origin, keeps dealt seeds and
// accepted games in an SQLite file, and puts a game on the board only as
// its replay (dotwick_board_replay, beside this program) scores it.
#include <limits.h>
#include <openssl/evp.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board/limits.h"
#include "board/routes.h"
#include "board/store.h"
#include "board/verifier.h"

namespace {

// The defaults named in this text are written out by hand and must be changed together with the
// initializers of BoardOptions.
constexpr const char *USAGE =
    "Usage: dotwick_board [OPTION]...\n"
    "Serves the game's page and its high-score board, where every score is a replayed game.\n"
    "\n"
    "  --db FILE          keep seeds and games in the SQLite file FILE (default: dotwick-board.sqlite)\n"
    "  --listen ADDR:PORT listen there (default: 127.0.0.1:8765)\n"
    "  --pages DIR        serve the page's files from DIR alone (default: build-web/site)\n"
    "  --limit NAME=VALUE change one of the limits (--limits lists them)\n"
    "  --limits           print the limits and their values, then exit\n"
    "  --clock-file FILE  take the time (seconds since 1970) from FILE at every use: for tests\n"
    "  --help             print this help, then exit\n";

// Each initializer is the value that holds when its option is not given.
struct BoardOptions {
    std::string db = "dotwick-board.sqlite";
    std::string host = "127.0.0.1";
    int port = 8765;
    std::string pages = "build-web/site";
    std::string clock_file;
    bool list_limits = false;
};

// Returns the status so that a caller can report and leave in one statement. 2 marks a wrong
// command line; main returns 1 when the start itself fails.
int bad_usage(const std::string &what)
{
    std::fprintf(stderr, "dotwick_board: %s\nTry 'dotwick_board --help'.\n", what.c_str());
    return 2;
}

// Takes ADDR:PORT; false when it is not one.
bool parse_listen(const std::string &text, BoardOptions *options)
{
    // The last colon divides the two, so an address with colons of its own still works: "::1:8765"
    // gives host "::1" and port 8765. A text that starts with its only colon has no address and is
    // refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    char *end = nullptr;
    const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
    // A character left over ("80x") or no digits at all ("host:") is refused. Port 0 passes. A
    // number too large for long comes back from strtol as LONG_MAX, or as LONG_MIN when negative,
    // and so fails the range test.
    if (*end || end == text.c_str() + colon + 1 || port < 0 || port > 65535)
        return false;
    // Written only after every check, so a refused text leaves the options as they were.
    options->host = text.substr(0, colon);
    options->port = static_cast<int>(port);
    return true;
}

// Takes NAME=VALUE for a row of the limits; false when it is not one.
bool parse_limit(const std::string &text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str() + equals + 1, &end, 10);
    // The whole rest of the text must be a number: "threads=" and "threads=8k" are both refused.
    // Zero is accepted for every row.
    if (*end || end == text.c_str() + equals + 1 || value < 0)
        return false;
    // The name must match a row in full: "threads=8" is cut at 7 characters and finds "threads",
    // while "thread=8" finds nothing.
    for (std::int32_t id = 0; id < LIMIT_COUNT; ++id)
        if (text.compare(0, equals, limit_row(static_cast<LimitId>(id)).name) == 0 &&
            std::strlen(limit_row(static_cast<LimitId>(id)).name) == equals) {
            set_limit(static_cast<LimitId>(id), value);
            return true;
        }
    return false;
}

// Reads the command line into options; the exit status when it ends the run, -1 otherwise.
int parse_board_options(int argc, char **argv, BoardOptions *options)
{
    // Arguments are taken from left to right, so of two equal options the last one holds, and
    // --help ends the run before anything after it is looked at.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of the branches below and ends
        // in the final else, whose message covers both cases.
        const bool has_value = i + 1 < argc;
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--limits") {
            // Only noted here, so that a --limit further along still counts in the table main
            // prints.
            options->list_limits = true;
        } else if (arg == "--db" && has_value) {
            options->db = argv[++i];
        } else if (arg == "--pages" && has_value) {
            options->pages = argv[++i];
        } else if (arg == "--clock-file" && has_value) {
            options->clock_file = argv[++i];
        } else if (arg == "--listen" && has_value) {
            // The increment in the condition has already moved i to the value, so argv[i] in the
            // message is the refused text.
            if (!parse_listen(argv[++i], options))
                return bad_usage("--listen takes ADDR:PORT, not '" + std::string(argv[i]) + "'");
        } else if (arg == "--limit" && has_value) {
            if (!parse_limit(argv[++i]))
                return bad_usage("--limit takes NAME=VALUE of a limit --limits lists, not '" + std::string(argv[i]) +
                                 "'");
        } else {
            return bad_usage("unknown option or missing value: '" + arg + "'");
        }
    }
    return -1;
}

// The folder this program is in, with its separator.
std::string program_folder()
{
    char path[PATH_MAX];
    // readlink writes no terminator; one byte is held back for the one added below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    path[n] = '\0';
    std::string folder = path;
    // The cut keeps the slash, "/opt/board/dotwick_board" giving "/opt/board/", so the caller can
    // append a file name directly.
    return folder.substr(0, folder.rfind('/') + 1);
}

// The CSP sources (" 'sha256-...'") of every inline element of the page's
// HTML files that opens with open (a style, a script without a source)
// and closes with close, so that the policy allows those and no other.
std::string inline_hashes(const std::string &pages, const std::string &open, const std::string &close)
{
    std::string sources;
    for (const char *page : {"index.html", "board.html", "editor.html"}) {
        // Read as binary because the browser hashes the exact bytes between the tags. A page that
        // cannot be opened reads as empty and adds no source.
        std::ifstream file(pages + "/" + page, std::ios::binary);
        std::ostringstream read;
        read << file.rdbuf();
        const std::string html = read.str();
        for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
            // Steps past the opening tag, so the hash starts at the element's first byte and the
            // next search cannot find the same tag again. The tag is matched literally: "<script>"
            // passes over a script tag with attributes.
            at += open.size();
            const std::size_t end = html.find(close, at);
            if (end == std::string::npos)
                break;
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            EVP_Digest(html.data() + at, end - at, digest, &size, EVP_sha256(), nullptr);
            // Base64 turns each 3 bytes, or part of 3, into 4 characters, and EVP_EncodeBlock adds
            // a terminator. The 32 bytes of a SHA-256 digest take 44 characters and the
            // terminator.
            unsigned char base64[4 * EVP_MAX_MD_SIZE / 3 + 4];
            EVP_EncodeBlock(base64, digest, static_cast<int>(size));
            sources += " 'sha256-" + std::string(reinterpret_cast<char *>(base64)) + "'";
        }
    }
    return sources;
}

// True when path lies inside the folder dir (both resolved).
bool inside(const std::string &path, const std::string &dir)
{
    char resolved_dir[PATH_MAX];
    if (!realpath(dir.c_str(), resolved_dir))
        return false;
    std::string file = path;
    const std::size_t slash = file.rfind('/');
    // The folder is resolved instead of the file, because realpath fails on a path that does not
    // exist and the store may still have to be created. A bare file name lies in the current
    // folder.
    const std::string parent = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    char resolved_parent[PATH_MAX];
    if (!realpath(parent.c_str(), resolved_parent))
        return false;
    // Both sides end in a slash, so that "/srv/site-data" is not taken to lie in "/srv/site",
    // while the folder itself still counts as inside.
    const std::string top = std::string(resolved_dir) + "/";
    return (std::string(resolved_parent) + "/").compare(0, top.size(), top) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    BoardOptions options;
    const int ended = parse_board_options(argc, argv, &options);
    if (ended >= 0)
        return ended;
    // Comes before the pages and the store are touched, so the limits can be listed where neither
    // exists.
    if (options.list_limits) {
        print_limits();
        return 0;
    }
    // Writing to a pipe or socket whose other end has closed then fails with EPIPE instead of
    // ending the whole server.
    signal(SIGPIPE, SIG_IGN);
    char pages[PATH_MAX];
    if (!realpath(options.pages.c_str(), pages)) {
        std::fprintf(stderr, "dotwick_board: no folder of pages at %s\n", options.pages.c_str());
        return 1;
    }
    // Files in the pages' folder are there to be served, and the store holds the board's data. The
    // test precedes new_store, so a refused path is never opened.
    if (inside(options.db, pages)) {
        std::fprintf(stderr, "dotwick_board: the store %s must not be inside the pages' folder %s\n",
                     options.db.c_str(), pages);
        return 1;
    }
    set_replay_worker(program_folder() + "dotwick_board_replay");
    std::string error;
    Store *store = new_store(options.db.c_str(), &error);
    if (!store) {
        std::fprintf(stderr, "dotwick_board: the store %s cannot be opened: %s\n", options.db.c_str(), error.c_str());
        return 1;
    }
    // The site borrows the store, so the store is deleted only after serve_board has returned. The
    // pages' path is the resolved one and does not depend on the current folder.
    const BoardSite site = {store, pages, folder_set_link(std::string(pages) + "/maps"), inline_hashes(pages, "<style>", "</style>"),
                            inline_hashes(pages, "<script>", "</script>"), options.clock_file};
    // Only a notice: the board still starts without bundled maps.
    if (site.bundled_set.empty())
        std::fprintf(stderr, "dotwick_board: no bundled maps in %s/maps; every game sent names its maze set\n",
                     pages);
    const bool served = serve_board(&site, options.host, options.port);
    if (!served)
        std::fprintf(stderr, "dotwick_board: cannot listen on %s:%d\n", options.host.c_str(), options.port);
    delete_store(store);
    return served ? 0 : 1;
}
