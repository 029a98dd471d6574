// Kept scores: the best score and the last games, in a small text file that
// is replaced whole or not at all. No display: the folders and the lock come
// from the graphics layer's face, the rest is plain file calls.
#pragma once

#include <cstdint>
#include <string>

constexpr std::int32_t KEPT_GAMES = 10;   // the history's length, newest first
constexpr std::int32_t SCORES_VERSION = 1;
constexpr const char *SCORES_FILE = "scores.txt";

struct KeptGame {
    std::int32_t score;
    std::int32_t level;  // the level reached, 1-based
    std::int32_t date;   // year * 10000 + month * 100 + day
};

struct ScoreStore {
    std::int32_t best;
    std::int32_t games;  // entries of game in use
    KeptGame game[KEPT_GAMES];
};

// What read_scores found.
enum StoreRead : std::int32_t {
    STORE_READ = 0,        // a store, read
    STORE_MISSING = 1,     // no file: an empty store
    STORE_UNREADABLE = 2,  // named on stderr; the store is empty, the file untouched
};

// Empties the store: best 0, no games.
void clear_scores(ScoreStore *store);

// Reads the file at path into store. A file that cannot be used (corrupt, of
// a newer version, a folder, not a plain file, unreadable, too long) gets one
// line on stderr naming it and why, and is never opened for writing.
StoreRead read_scores(ScoreStore *store, const std::string &path);

// Adds one ended game in front of the history, the oldest dropped past
// KEPT_GAMES, and raises the best to its score.
void add_game(ScoreStore *store, const KeptGame &game);

// The file's text for store: its version line, the best, the games.
std::string scores_text(const ScoreStore *store);

// The file a store's path stands for: path with its links followed to the
// end, even to a name where nothing is yet (a store kept in a synced folder
// through a link is written there, the link left as it is); "" past too many
// links.
std::string store_file(const std::string &path);

// The lock file of a store's file (store_file): beside it, its name + ".lock".
std::string store_lock_file(const std::string &file);

// Writes store whole to where path stands for (store_file): a temporary file
// of its own beside it, synced to the disk, renamed over it. A failure gets
// one line on stderr and leaves the old file as it was; returns 0 when written.
int write_scores(const ScoreStore *store, const std::string &path);

// Keeps one ended game: makes the store's folder if missing, and under its
// lock file reads the file again (another program may have written it
// since), adds the game and writes it all. store gets what the file holds
// now. Without the lock (it cannot be opened, or another program holds it
// past the layer's bound) nothing is written and one line on stderr says
// why; an unreadable file stays as it is. Returns 0 when the game was written.
int keep_game(ScoreStore *store, const std::string &path, const KeptGame &game);

// What --scores prints: the best score, then the history, one game a line.
std::string scores_report(const ScoreStore *store);

// Today's local date as KeptGame's date.
std::int32_t today();

// The kept scores' file: gfx_data_folder() + SCORES_FILE; "" without a folder.
std::string scores_path();
