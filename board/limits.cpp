// The board's limits: the one table of every bound it keeps.
#include "board/limits.h"

#include <cstdio>

namespace {

// clang-format off
Limit limits[LIMIT_COUNT] = {
    {"body_bytes",           4 << 20, "largest request body (a submitted game): hours of play"},
    {"header_seconds",       10,      "time for a request's line and headers to arrive"},
    {"body_seconds",         30,      "time for a request's body to arrive after its headers"},
    {"idle_seconds",         5,       "longest wait for any one read or write on a connection"},
    {"rate_requests",        60,      "seeds and submissions one address may ask for in a window (then 429)"},
    {"rate_seconds",         60,      "the rate window"},
    {"rate_addresses",       100000,  "addresses the rate table holds; past it, ended windows are dropped first"},
    {"seed_seconds",         86400,   "a dealt seed's life: one submission within a day"},
    {"name_chars",           20,      "characters of a player's name (printable, kept as text)"},
    {"replay_cpu_seconds",   120,     "CPU time of one replay (setrlimit RLIMIT_CPU)"},
    {"replay_wall_seconds",  300,     "wall-clock time of one replay before it is killed"},
    {"replay_memory_bytes",  256 << 20, "address space of one replay (RLIMIT_AS; 0: none, for sanitized builds)"},
    {"replays_at_once",      4,       "replays running at the same time; others wait their turn"},
    {"threads",              32,      "connections served at the same time"},
    {"address_connections",  8,       "of those, from one address; past it a connection is answered 429 unread"},
    {"list_entries",         100,     "games in one list of the board"},
};
// clang-format on

}  // namespace

// The id is used directly as the array index, so the rows of the table must stand in the order of
// LimitId, and id must be below LIMIT_COUNT. The reference is to the live row: a later set_limit
// shows through it.
const Limit &limit_row(LimitId id) { return limits[id]; }

// Read from the table at each call, so a caller that asks again sees a changed value.
std::int64_t limit(LimitId id) { return limits[id].value; }

// Stores the value as given; parse_limit has already refused negative numbers. The table has no
// lock, so the values are set while the command line is read, before serve_board starts.
void set_limit(LimitId id, std::int64_t value) { limits[id].value = value; }

// Prints the values in force, not the built-in ones: with "--limit threads=8 --limits" the threads
// row shows 8.
void print_limits()
{
    std::puts("| Limit | Value | What it bounds |");
    std::puts("|---|---|---|");
    for (const Limit &row : limits)
        std::printf("| `%s` | %lld | %s |\n", row.name, static_cast<long long>(row.value), row.what);
}
