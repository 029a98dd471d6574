// The board's store: dealt seeds and accepted games in one SQLite file,
// every statement prepared once with bound values, each change committed
// before its answer goes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Store;

// How a change to the store went.
enum StoreResult : std::int32_t {
    STORE_DONE = 0,
    STORE_FULL,    // the disk is full: nothing was changed
    STORE_FAILED,  // any other failure: nothing was changed
};

// What a submission's seed is.
enum SeedState : std::int32_t {
    SEED_GOOD = 0,
    SEED_NEVER_DEALT,
    SEED_USED,
    SEED_EXPIRED,
};

// A game on the board, as a list shows it.
struct BoardEntry {
    std::int64_t id;
    std::string name;
    std::int32_t score;
    std::int32_t level;
    std::int32_t pace;
    std::int64_t played;  // seconds since 1970
};

// One list: the games of one maze set at one pace, best first.
struct BoardList {
    std::string maze;  // the set's "maze=..." form
    std::int32_t pace;
    std::vector<BoardEntry> entries;
};

// An accepted game as it is kept.
struct KeptBoardGame {
    std::int32_t seed;
    std::string name;
    std::int32_t score;
    std::int32_t level;
    std::int32_t frames;
    std::int32_t pace;
    std::string maze;  // the set's "maze=..." form, as make_link writes it
    std::int64_t played;
    const unsigned char *demo;
    std::int32_t demo_size;
};

// Opens (or makes) the store at path; null with *error set when it cannot.
Store *new_store(const char *path, std::string *error);

// Closes the store.
void delete_store(Store *store);

// Deals a fresh seed at time now, kept with its time.
StoreResult deal_seed(Store *store, std::int64_t now, std::int32_t *seed);

// What seed is at time now for a submission: good only if it was dealt,
// is unused and no older than lifetime seconds. Nothing is changed.
SeedState check_seed(Store *store, std::int32_t seed, std::int64_t now, std::int64_t lifetime, StoreResult *result);

// Keeps an accepted game and spends its seed, both or neither, if the seed
// is still good at now (*state says); *id is the game's number on the board.
StoreResult keep_board_game(Store *store, const KeptBoardGame *game, std::int64_t now, std::int64_t lifetime,
                            SeedState *state, std::int64_t *id);

// The lists of the board: for each maze set and pace, its best count
// games; the set first_maze first, then the others, fuller sets first;
// within a set the full pace first, then gentler ones.
std::vector<BoardList> board_lists(Store *store, const std::string &first_maze, std::int32_t count);

// The demo of game id into *demo; false when there is no such game.
bool board_game_demo(Store *store, std::int64_t id, std::string *demo);

// Forgets seeds dealt before cutoff that were never used.
void forget_old_seeds(Store *store, std::int64_t cutoff);
