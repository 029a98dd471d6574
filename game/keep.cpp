// Kept scores: the file's format, reading it, adding a game, writing it whole.
#include "game/keep.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "gfx/system.h"
#include "gfx/places.h"
#include "util/text.h"

namespace {

// Longer than any store this program writes: a file that goes on is no store.
constexpr std::size_t SCORES_MAX_BYTES = 65536;
constexpr const char *VERSION_WORD = "dotwick-scores";
constexpr std::int32_t NUMBER_DIGITS_MAX = 9;
constexpr std::int32_t LINKS_MAX = 40;  // links followed to a store, as the kernel's own bound

// The one line for a file that cannot be used; the store stays empty.
StoreRead unreadable(ScoreStore *store, const std::string &path, const std::string &why)
{
    clear_scores(store);
    say(SAY_ERROR, "{}: scores file {} left as it is: {}\n", {program_name(), path, why});
    return STORE_UNREADABLE;
}

// The one line for a store that could not be written.
int not_written(const std::string &path, const std::string &why)
{
    say(SAY_ERROR, "{}: scores not kept in {}: {}\n", {program_name(), path, why});
    return -1;
}

// Reads a number of 1 to 9 digits from text at *pos, then one space or the
// end; -1 for anything else.
std::int32_t read_number(const std::string &text, std::size_t *pos)
{
    std::int32_t value = 0, digits = 0;
    while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9' && digits < NUMBER_DIGITS_MAX + 1) {
        value = digits < NUMBER_DIGITS_MAX ? value * 10 + (text[*pos] - '0') : value;
        ++digits;
        ++*pos;
    }
    if (digits == 0 || digits > NUMBER_DIGITS_MAX)
        return -1;
    if (*pos < text.size() && text[(*pos)++] != ' ')
        return -1;
    return value;
}

// A date written as YYYY-MM-DD; -1 for anything else.
std::int32_t read_date(const std::string &text)
{
    int year = 0, month = 0, day = 0, used = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 ||
        used != 10 || text[4] != '-' || text[7] != '-' || month < 1 || month > 12 || day < 1 || day > 31)
        return -1;
    return year * 10000 + month * 100 + day;
}

// Reads "game SCORE LEVEL YYYY-MM-DD" after its word; false when it is not that.
bool read_game_line(const std::string &rest, KeptGame *game)
{
    std::size_t pos = 0;
    game->score = read_number(rest, &pos);
    game->level = read_number(rest, &pos);
    game->date = read_date(rest.substr(pos));
    return game->score >= 0 && game->level >= 1 && game->date >= 0;
}

// Takes one line after the version line into store; false when not understood.
bool read_store_line(ScoreStore *store, const std::string &line)
{
    if (line.empty() || line[0] == '#')
        return true;
    if (line.compare(0, 5, "best ") == 0) {
        std::size_t pos = 5;
        const std::int32_t best = read_number(line, &pos);
        if (best < 0 || pos != line.size())
            return false;
        store->best = best > store->best ? best : store->best;
        return true;
    }
    KeptGame game;
    if (line.compare(0, 5, "game ") != 0 || !read_game_line(line.substr(5), &game))
        return false;
    if (store->games < KEPT_GAMES)
        store->game[store->games++] = game;
    if (game.score > store->best)
        store->best = game.score;
    return true;
}

// The reason the version line keeps a file from being read; "" when it is ours.
std::string version_problem(const std::string &line)
{
    const std::string word = std::string(VERSION_WORD) + " ";
    std::size_t pos = word.size();
    if (line.compare(0, word.size(), word) != 0)
        return "not a scores file (no version line)";
    const std::int32_t version = read_number(line, &pos);
    if (version < 1 || pos != line.size())
        return "not a scores file (a bad version line)";
    if (version > SCORES_VERSION)
        return "written by a newer version of the game (version " + std::to_string(version) + ")";
    return "";
}

// Reads the whole text of a store into store; the reason it cannot be used, or "".
std::string parse_store(ScoreStore *store, const std::string &text)
{
    std::size_t start = 0;
    for (std::int32_t number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();  // written or edited on Windows
        if (line.find('\0') != std::string::npos)
            return "not a text file";
        const std::string problem = number == 1 ? version_problem(line) : "";
        if (!problem.empty())
            return problem;
        if (number > 1 && !read_store_line(store, line))
            return "line " + std::to_string(number) + " is not understood";
        start = end + 1;
    }
    if (text.empty())
        return "empty (no version line)";
    return "";
}

// The whole text of a plain file of at most SCORES_MAX_BYTES; the reason when
// it cannot be had.
std::string read_text(const std::string &path, std::string *text)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string("cannot be read: ") + std::strerror(errno);
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 && text->size() <= SCORES_MAX_BYTES)
        text->append(block, got);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed)
        return std::string("cannot be read: ") + std::strerror(error);
    if (text->size() > SCORES_MAX_BYTES)
        return "longer than " + std::to_string(SCORES_MAX_BYTES) + " bytes, not a scores file";
    return "";
}

// Writes text to a new temporary file of its own beside file and sends it to
// the disk; its name in *temp. The reason it failed, or "". A failed
// temporary file is removed.
std::string write_temp(const std::string &file, const std::string &text, std::string *temp)
{
    std::FILE *out = gfx_new_temp_file(file, temp);
    if (!out)
        return std::strerror(errno ? errno : EIO);
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    written = written && gfx_sync_file(out) == 0;
    int error = errno;
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written)
        return "";
    std::remove(temp->c_str());
    return std::strerror(error ? error : EIO);
}

// n in at least digits digits, zeros in front.
std::string padded(std::int32_t n, std::size_t digits)
{
    const std::string text = std::to_string(n);
    return text.size() < digits ? std::string(digits - text.size(), '0') + text : text;
}

// A date as YYYY-MM-DD, the year in four digits as read_date reads it.
std::string date_text(std::int32_t date)
{
    return padded(date / 10000, 4) + "-" + padded(date / 100 % 100, 2) + "-" + padded(date % 100, 2);
}

// The folder that holds file; "" for the working folder.
std::string folder_of(const std::string &file)
{
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    return parent.empty() ? "" : parent.string();
}

}  // namespace

void clear_scores(ScoreStore *store)
{
    store->best = 0;
    store->games = 0;
}

StoreRead read_scores(ScoreStore *store, const std::string &path)
{
    clear_scores(store);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return STORE_MISSING;
    if (error)
        return unreadable(store, path, "cannot be read: " + error.message());
    if (status.type() == std::filesystem::file_type::directory)
        return unreadable(store, path, "a folder, not a file");
    if (status.type() != std::filesystem::file_type::regular)
        return unreadable(store, path, "not a plain file");  // a FIFO would hold the game
    std::string text;
    std::string why = read_text(path, &text);
    if (why.empty())
        why = parse_store(store, text);
    if (!why.empty())
        return unreadable(store, path, why);
    return STORE_READ;
}

void add_game(ScoreStore *store, const KeptGame &game)
{
    const std::int32_t kept = store->games < KEPT_GAMES ? store->games : KEPT_GAMES - 1;
    for (std::int32_t i = kept; i > 0; --i)
        store->game[i] = store->game[i - 1];
    store->game[0] = game;
    store->games = kept + 1;
    if (game.score > store->best)
        store->best = game.score;
}

std::string scores_text(const ScoreStore *store)
{
    std::string text = std::string(VERSION_WORD) + " " + std::to_string(SCORES_VERSION) + "\n";
    text += "# Dotwick's kept scores: the best, then the last games, newest first\n";
    text += "# (game SCORE LEVEL DATE).\n";
    text += "best " + std::to_string(store->best) + "\n";
    for (std::int32_t i = 0; i < store->games; ++i) {
        const KeptGame &game = store->game[i];
        text += "game " + std::to_string(game.score) + " " + std::to_string(game.level) + " " +
                date_text(game.date) + "\n";
    }
    return text;
}

std::string store_file(const std::string &path)
{
    std::filesystem::path file = path;
    std::error_code error;
    for (std::int32_t links = 0; links < LINKS_MAX; ++links) {
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, error)))
            return file.string();
        const std::filesystem::path target = std::filesystem::read_symlink(file, error);
        if (error)
            return "";
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return "";
}

std::string store_lock_file(const std::string &file) { return file + ".lock"; }

int write_scores(const ScoreStore *store, const std::string &path)
{
    const std::string file = store_file(path);
    if (file.empty())
        return not_written(path, std::strerror(ELOOP));
    std::string temp;
    const std::string why = write_temp(file, scores_text(store), &temp);
    if (!why.empty())
        return not_written(path, why);
    if (gfx_replace_file(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        return not_written(path, std::strerror(error ? error : EIO));
    }
    return 0;
}

int keep_game(ScoreStore *store, const std::string &path, const KeptGame &game)
{
    // A store that cannot be used is named and left alone before anything is
    // made beside it; without the lock, store holds what was read here.
    if (read_scores(store, path) == STORE_UNREADABLE)
        return -1;
    const std::string file = store_file(path);
    if (file.empty())
        return not_written(path, std::strerror(ELOOP));
    const std::string folder = folder_of(file);
    if (!folder.empty() && gfx_make_folders(folder) != 0)
        return not_written(path, "its folder cannot be made: " + std::string(std::strerror(errno ? errno : EIO)));
    // Nothing is written without the lock: another program may be writing.
    const std::string lock = store_lock_file(file);
    const int taken = gfx_lock_file(lock.c_str());
    if (taken == LOCK_BUSY)
        return not_written(path, "another program holds the store");
    if (taken != LOCK_HELD)
        return not_written(path, "the lock file " + shown_name(lock.c_str()) + " cannot be used: " +
                                     std::strerror(errno ? errno : EIO));
    int written = -1;
    if (read_scores(store, path) != STORE_UNREADABLE) {
        add_game(store, game);
        written = write_scores(store, path);
    }
    gfx_unlock_file();
    return written;
}

std::string scores_report(const ScoreStore *store)
{
    std::string text = "Best score: " + std::to_string(store->best) + "\n";
    if (store->games == 0)
        return text + "No games kept yet.\n";
    text += "Last games, newest first:\n";
    for (std::int32_t i = 0; i < store->games; ++i) {
        const KeptGame &game = store->game[i];
        text += "  " + date_text(game.date) + "  level " + std::to_string(game.level) + "  score " +
                std::to_string(game.score) + "\n";
    }
    return text;
}

std::int32_t today()
{
    const std::time_t now = std::time(nullptr);
    const std::tm *local = std::localtime(&now);
    if (!local)
        return 19700101;
    return (local->tm_year + 1900) * 10000 + (local->tm_mon + 1) * 100 + local->tm_mday;
}

std::string scores_path()
{
    const std::string folder = gfx_data_folder();
    return folder.empty() ? "" : folder + SCORES_FILE;
}
