// The board's store over SQLite: a write-ahead log with full syncs, so that
// a game answered as accepted survives the server being killed; one
// connection, its prepared statements, and a lock around each use.
#include "board/store.h"

#include <sqlite3.h>
#include <sys/random.h>

#include <mutex>

namespace {

// Keeps two tables: the seeds dealt and the games kept. A seed enters unused through deal_seed, is
// only read by check_seed, and is marked used by keep_board_game in the same transaction that
// inserts its game. The lists are not stored: board_lists groups the games table on each call.
// Functions that take a Store and are declared outside the unnamed namespaces, from deal_seed on,
// take the lock themselves, while the helpers inside expect it held. The mutex is not recursive,
// so a helper that called one of those functions would deadlock.
constexpr const char *SCHEMA =
    "CREATE TABLE IF NOT EXISTS seeds ("
    "  seed INTEGER PRIMARY KEY, dealt INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS games ("
    "  id INTEGER PRIMARY KEY, seed INTEGER NOT NULL UNIQUE, name TEXT NOT NULL,"
    "  score INTEGER NOT NULL, level INTEGER NOT NULL, frames INTEGER NOT NULL,"
    "  pace INTEGER NOT NULL, maze TEXT NOT NULL, played INTEGER NOT NULL, demo BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS games_by_list ON games (maze, pace, score DESC, id);"
    "CREATE INDEX IF NOT EXISTS unused_seeds_by_time ON seeds (dealt) WHERE used = 0;";

// The statements, by job.
enum Statement : std::int32_t {
    ST_DEAL,
    ST_SEED,
    ST_USE_SEED,
    ST_KEEP_GAME,
    ST_LISTS,
    ST_ENTRIES,
    ST_DEMO,
    ST_FORGET_SEEDS,
    ST_BEGIN,
    ST_COMMIT,
    ST_ROLLBACK,
    // Sizes both the SQL table and the array of prepared statements, so it stays last.
    ST_COUNT
};

// The entries stand in the order of Statement, since each is looked up by its job's number. In
// ST_LISTS the window sum orders sets by their games over every pace: a set with lists of 3 and 2
// games comes before one with a single list of 4. In ST_ENTRIES equal scores go by id, the lower
// first.
constexpr const char *STATEMENTS[ST_COUNT] = {
    "INSERT OR IGNORE INTO seeds (seed, dealt) VALUES (?1, ?2)",
    "SELECT dealt, used FROM seeds WHERE seed = ?1",
    "UPDATE seeds SET used = 1 WHERE seed = ?1 AND used = 0",
    "INSERT INTO games (seed, name, score, level, frames, pace, maze, played, demo)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
    "SELECT maze, pace, COUNT(*) FROM games GROUP BY maze, pace"
    " ORDER BY maze = ?1 DESC, SUM(COUNT(*)) OVER (PARTITION BY maze) DESC, maze, pace DESC",
    "SELECT id, name, score, level, pace, played FROM games WHERE maze = ?1 AND pace = ?2"
    " ORDER BY score DESC, id LIMIT ?3",
    "SELECT demo FROM games WHERE id = ?1",
    "DELETE FROM seeds WHERE dealt < ?1 AND used = 0",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

}  // namespace

struct Store {
    sqlite3 *db;
    sqlite3_stmt *statements[ST_COUNT];
    std::mutex lock;
};

namespace {

// The statement of job, reset and with no values bound.
sqlite3_stmt *statement(Store *store, Statement job)
{
    sqlite3_stmt *s = store->statements[job];
    // The reset comes first because SQLite refuses to bind values to a statement still in
    // progress.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return s;
}

StoreResult result_of(int code)
{
    if (code == SQLITE_DONE || code == SQLITE_ROW || code == SQLITE_OK)
        return STORE_DONE;
    // The low byte of an extended code is its primary code, so an I/O error of any kind, such as
    // 778 (3 * 256 + 10), is reported as STORE_FULL too.
    return code == SQLITE_FULL || (code & 0xFF) == SQLITE_IOERR ? STORE_FULL : STORE_FAILED;
}

// Runs a statement that changes the store to its end.
StoreResult run(sqlite3_stmt *s)
{
    const int code = sqlite3_step(s);
    sqlite3_reset(s);
    return result_of(code);
}

std::string column_text(sqlite3_stmt *s, int column)
{
    // The text is fetched before its size, so that sqlite3_column_bytes counts the bytes of the
    // UTF-8 form. A NULL column gives an empty string.
    const unsigned char *text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char *>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// A seed from the system's random source, never negative.
std::int32_t fresh_seed()
{
    std::uint32_t value = 0;
    // Asks again when the call is interrupted or fills less than the whole value.
    while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    }
    // Clearing the top bit leaves 0 to 2147483647, the range submit accepts for a seed.
    return static_cast<std::int32_t>(value & 0x7FFFFFFFu);
}

}  // namespace

Store *new_store(const char *path, std::string *error)
{
    // The braces set db and every statement to null, which lets delete_store clean up a store that
    // opened only partly.
    Store *store = new Store{};
    int code = sqlite3_open_v2(path, &store->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                               nullptr);
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(store->db, 5000);
        code = sqlite3_exec(store->db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                            nullptr);
    }
    if (code == SQLITE_OK)
        code = sqlite3_exec(store->db, SCHEMA, nullptr, nullptr, nullptr);
    // Preparing needs the tables to exist, so this follows the schema. The first failure ends the
    // loop with its code kept.
    for (int i = 0; code == SQLITE_OK && i < ST_COUNT; ++i)
        code = sqlite3_prepare_v2(store->db, STATEMENTS[i], -1, &store->statements[i], nullptr);
    if (code != SQLITE_OK) {
        *error = store->db ? sqlite3_errmsg(store->db) : sqlite3_errstr(code);
        // Closes the connection that owns the error text, so the text is copied into *error first.
        delete_store(store);
        return nullptr;
    }
    return store;
}

void delete_store(Store *store)
{
    // Statements are finalized before the close, because sqlite3_close refuses a connection that
    // still has some. Finalizing a null one does nothing.
    for (sqlite3_stmt *s : store->statements)
        sqlite3_finalize(s);
    sqlite3_close(store->db);
    delete store;
}

StoreResult deal_seed(Store *store, std::int64_t now, std::int32_t *seed)
{
    std::lock_guard<std::mutex> hold(store->lock);
    for (int attempt = 0; attempt < 16; ++attempt) {
        *seed = fresh_seed();
        sqlite3_stmt *s = statement(store, ST_DEAL);
        sqlite3_bind_int(s, 1, *seed);
        sqlite3_bind_int64(s, 2, now);
        const StoreResult result = run(s);
        // INSERT OR IGNORE succeeds even when the seed is already there, but then changes no row.
        // A count of 1 means this seed is new; 0 means another draw.
        if (result != STORE_DONE || sqlite3_changes(store->db) == 1)
            return result;
    }
    return STORE_FAILED;  // sixteen seeds in a row already dealt: a broken random source
}

namespace {

// The seed's state, read under the store's lock.
SeedState seed_state(Store *store, std::int32_t seed, std::int64_t now, std::int64_t lifetime, StoreResult *result)
{
    *result = STORE_DONE;
    sqlite3_stmt *s = statement(store, ST_SEED);
    sqlite3_bind_int(s, 1, seed);
    const int code = sqlite3_step(s);
    // No row ends in SQLITE_DONE, which leaves *result at STORE_DONE. After a real error the
    // returned state means nothing, so callers look at *result first.
    if (code != SQLITE_ROW) {
        *result = result_of(code);
        sqlite3_reset(s);
        return SEED_NEVER_DEALT;
    }
    const std::int64_t dealt = sqlite3_column_int64(s, 0);
    const bool used = sqlite3_column_int(s, 1) != 0;
    sqlite3_reset(s);
    // Tested before the age, so a spent seed is reported as used however old it is.
    if (used)
        return SEED_USED;
    // With a lifetime of 86400, a seed dealt at 1000 is still good at 87400 and expired at 87401.
    // A clock set back to before the dealing also counts as expired.
    if (now - dealt > lifetime || now < dealt)
        return SEED_EXPIRED;
    return SEED_GOOD;
}

// Spends the seed and inserts the game, inside the caller's transaction.
StoreResult spend_and_insert(Store *store, const KeptBoardGame *game, std::int64_t *id)
{
    // This update reports success even when it matches no row, so it relies on seed_state having
    // found the seed good in the same transaction.
    sqlite3_stmt *s = statement(store, ST_USE_SEED);
    sqlite3_bind_int(s, 1, game->seed);
    StoreResult result = run(s);
    if (result != STORE_DONE)
        return result;
    s = statement(store, ST_KEEP_GAME);
    sqlite3_bind_int(s, 1, game->seed);
    sqlite3_bind_text(s, 2, game->name.data(), static_cast<int>(game->name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, game->score);
    sqlite3_bind_int(s, 4, game->level);
    sqlite3_bind_int(s, 5, game->frames);
    sqlite3_bind_int(s, 6, game->pace);
    sqlite3_bind_text(s, 7, game->maze.data(), static_cast<int>(game->maze.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 8, game->played);
    // SQLITE_STATIC makes SQLite read the caller's bytes without copying them, so they must
    // outlive the run below.
    sqlite3_bind_blob(s, 9, game->demo, game->demo_size, SQLITE_STATIC);
    result = run(s);
    *id = sqlite3_last_insert_rowid(store->db);
    return result;
}

}  // namespace

SeedState check_seed(Store *store, std::int32_t seed, std::int64_t now, std::int64_t lifetime, StoreResult *result)
{
    std::lock_guard<std::mutex> hold(store->lock);
    return seed_state(store, seed, now, lifetime, result);
}

StoreResult keep_board_game(Store *store, const KeptBoardGame *game, std::int64_t now, std::int64_t lifetime,
                            SeedState *state, std::int64_t *id)
{
    std::lock_guard<std::mutex> hold(store->lock);
    // BEGIN IMMEDIATE takes the write lock at once, so no other connection can spend the seed
    // between the check and the commit.
    StoreResult result = run(statement(store, ST_BEGIN));
    if (result != STORE_DONE)
        return result;
    *state = seed_state(store, game->seed, now, lifetime, &result);
    if (result == STORE_DONE && *state == SEED_GOOD)
        result = spend_and_insert(store, game, id);
    if (result == STORE_DONE && *state == SEED_GOOD)
        result = run(statement(store, ST_COMMIT));
    // Also covers a failed commit; a transaction left open would make the next BEGIN fail. The
    // rollback's own result is dropped so that the first failure is returned. A refused seed
    // returns STORE_DONE, with the refusal in *state.
    if (result != STORE_DONE || *state != SEED_GOOD)
        run(statement(store, ST_ROLLBACK));
    return result;
}

std::vector<BoardList> board_lists(Store *store, const std::string &first_maze, std::int32_t count)
{
    std::lock_guard<std::mutex> hold(store->lock);
    std::vector<BoardList> lists;
    sqlite3_stmt *s = statement(store, ST_LISTS);
    sqlite3_bind_text(s, 1, first_maze.data(), static_cast<int>(first_maze.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW)
        lists.push_back(BoardList{column_text(s, 0), sqlite3_column_int(s, 1), {}});
    sqlite3_reset(s);
    // One query for each set and pace, with at most count entries, best score first.
    for (BoardList &list : lists) {
        s = statement(store, ST_ENTRIES);
        sqlite3_bind_text(s, 1, list.maze.data(), static_cast<int>(list.maze.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, list.pace);
        sqlite3_bind_int(s, 3, count);
        while (sqlite3_step(s) == SQLITE_ROW)
            list.entries.push_back(BoardEntry{sqlite3_column_int64(s, 0), column_text(s, 1),
                                              sqlite3_column_int(s, 2), sqlite3_column_int(s, 3),
                                              sqlite3_column_int(s, 4), sqlite3_column_int64(s, 5)});
        sqlite3_reset(s);
    }
    return lists;
}

bool board_game_demo(Store *store, std::int64_t id, std::string *demo)
{
    std::lock_guard<std::mutex> hold(store->lock);
    sqlite3_stmt *s = statement(store, ST_DEMO);
    sqlite3_bind_int64(s, 1, id);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    // The blob belongs to the statement and is gone after the reset, so it is copied out here.
    if (found)
        demo->assign(static_cast<const char *>(sqlite3_column_blob(s, 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_reset(s);
    return found;
}

void forget_old_seeds(Store *store, std::int64_t cutoff)
{
    std::lock_guard<std::mutex> hold(store->lock);
    // Only unused seeds dealt before cutoff go. Used ones stay, so a second game with one is still
    // told that it was used.
    sqlite3_stmt *s = statement(store, ST_FORGET_SEEDS);
    sqlite3_bind_int64(s, 1, cutoff);
    // The result is dropped: seeds that could not be deleted stay for a later call.
    run(s);
}
