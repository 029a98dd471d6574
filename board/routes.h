// The board's HTTP routes: the API (seeds, submissions, the lists, a
// game's demo), the page's static files, the security headers and the
// per-address rate limit.
#pragma once

#include <cstdint>
#include <string>

struct Store;

// What the routes serve from.
struct BoardSite {
    Store *store;
    std::string pages;          // the page's folder, the only one files are served from
    std::string bundled_set;    // the bundled set's "maze=..." form; "" when there is none
    std::string style_hashes;   // CSP sources for the pages' own inline styles
    std::string script_hashes;  // and for their inline scripts (the editor's list of map files)
    std::string clock_file;     // a file holding the time, for tests; "" for the system's clock
};

// Serves site on host:port (0: a free port) until the process ends, first
// printing "dotwick_board: serving http://HOST:PORT/"; false when it cannot listen.
bool serve_board(const BoardSite *site, const std::string &host, int port);

// The seconds since 1970 by the site's clock.
std::int64_t board_now(const BoardSite *site);

// True when name is one a player may take: 1 to LIMIT_NAME_CHARS characters
// of UTF-8, none of them a control character, not all of them spaces.
bool good_player_name(const std::string &name);

// The name of the set of a "maze=..." form (mapcheck/maze_link.h's
// set_name), or "" when link is no set's form.
std::string set_name_of(const std::string &link);

// text as a JSON string, quotes included; <, > and & escaped too.
std::string json_string(const std::string &text);
