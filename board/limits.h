// The board's limits: every bound a public server keeps (sizes, times,
// rates, counts), each named once in one table, read by one function.
#pragma once

#include <cstdint>

enum LimitId : std::int32_t {
    LIMIT_BODY_BYTES,           // largest request body
    LIMIT_HEADER_SECONDS,       // a request's line and headers must arrive within this
    LIMIT_BODY_SECONDS,         // its body must arrive within this after the headers
    LIMIT_IDLE_SECONDS,         // the longest wait for any one read or write
    LIMIT_RATE_REQUESTS,        // seeds and submissions an address may ask for ...
    LIMIT_RATE_SECONDS,         // ... in this window
    LIMIT_RATE_ADDRESSES,       // addresses the rate table remembers at once
    LIMIT_SEED_SECONDS,         // a dealt seed's life
    LIMIT_NAME_CHARS,           // a player's name on the board
    LIMIT_REPLAY_CPU_SECONDS,   // CPU time of one replay
    LIMIT_REPLAY_WALL_SECONDS,  // wall-clock time of one replay
    LIMIT_REPLAY_MEMORY_BYTES,  // address space of one replay
    LIMIT_REPLAYS_AT_ONCE,      // replays running at the same time
    LIMIT_THREADS,              // connections served at the same time
    LIMIT_ADDRESS_CONNECTIONS,  // of them, from one address
    LIMIT_LIST_ENTRIES,         // games in one list of the board
    LIMIT_COUNT
};

// One row of the table.
struct Limit {
    const char *name;  // as --limits, the README and the errors print it
    std::int64_t value;
    const char *what;
};

// The row of id.
const Limit &limit_row(LimitId id);

// The value of id.
std::int64_t limit(LimitId id);

// Sets the value of id (from the command line).
void set_limit(LimitId id, std::int64_t value);

// The table as a Markdown table, as the README holds it.
void print_limits();
