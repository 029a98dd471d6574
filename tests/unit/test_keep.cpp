// Kept scores: the file's format, the history, writing whole, two writers,
// and the stores that cannot be read, each named and left as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/keep.h"
#include "tests/fake_gfx.h"
#include "tests/scratch_dir.h"

namespace {

constexpr std::int32_t DAY = 20261221;

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// True when the lock file at path is there and another open of it can
// take its lock at once: whoever took it has let it go.
bool lock_free(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

void spit(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class Keep : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        dir = new_scratch_dir("keep");
        ASSERT_FALSE(dir.empty());
        fake::use_places(dir);
        path = scores_path();
    }
    void TearDown() override
    {
        fake::reset();
        delete_scratch_dir(dir);
    }
    std::string dir, path;
};

TEST_F(Keep, TheStoreLivesInTheDataFolder) { EXPECT_EQ(path, dir + "/scores.txt"); }

TEST_F(Keep, TheFileIsTextWithItsVersionLineFirst)
{
    ScoreStore store;
    clear_scores(&store);
    add_game(&store, {120, 1, 20261220});
    add_game(&store, {40, 2, DAY});
    ASSERT_EQ(write_scores(&store, path), 0);
    const std::string text = slurp(path);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "dotwick-scores 1\n");
    EXPECT_NE(text.find("\nbest 120\ngame 40 2 2026-12-21\ngame 120 1 2026-12-20\n"), std::string::npos)
        << text;
    ScoreStore again;
    ASSERT_EQ(read_scores(&again, path), STORE_READ);
    EXPECT_EQ(again.best, 120);
    ASSERT_EQ(again.games, 2);
    EXPECT_EQ(again.game[0].score, 40);
    EXPECT_EQ(again.game[0].level, 2);
    EXPECT_EQ(again.game[0].date, DAY);
    EXPECT_EQ(again.game[1].date, 20261220);
    EXPECT_FALSE(std::filesystem::exists(path + ".new")) << "the temporary file was renamed";
}

TEST_F(Keep, TheHistoryKeepsTheLastGamesNewestFirstAndTheBestForEver)
{
    ScoreStore store;
    clear_scores(&store);
    add_game(&store, {9990, 5, DAY});
    for (std::int32_t n = 1; n <= KEPT_GAMES + 3; ++n)
        add_game(&store, {n * 10, 1, DAY});
    EXPECT_EQ(store.best, 9990) << "the best outlives its game in the history";
    ASSERT_EQ(store.games, KEPT_GAMES);
    for (std::int32_t i = 0; i < KEPT_GAMES; ++i)
        EXPECT_EQ(store.game[i].score, (KEPT_GAMES + 3 - i) * 10);
}

TEST_F(Keep, AMissingStoreIsEmptyAndSaysNothing)
{
    ::testing::internal::CaptureStderr();
    ScoreStore store;
    EXPECT_EQ(read_scores(&store, path), STORE_MISSING);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(store.best, 0);
    EXPECT_EQ(store.games, 0);
}

TEST_F(Keep, KeepingReadsTheFileAgainUnderTheLock)
{
    ScoreStore mine;
    ASSERT_EQ(read_scores(&mine, path), STORE_MISSING);
    // another program ends a game after this one read the store
    ScoreStore other;
    clear_scores(&other);
    add_game(&other, {700, 3, DAY});
    ASSERT_EQ(write_scores(&other, path), 0);

    ASSERT_EQ(keep_game(&mine, path, {50, 1, DAY}), 0);
    EXPECT_TRUE(lock_free(path + ".lock")) << "the lock file was made and its lock let go";
    ScoreStore now;
    ASSERT_EQ(read_scores(&now, path), STORE_READ);
    EXPECT_EQ(now.best, 700);
    ASSERT_EQ(now.games, 2);
    EXPECT_EQ(now.game[0].score, 50);
    EXPECT_EQ(now.game[1].score, 700);
    EXPECT_EQ(mine.best, 700) << "the caller learns the best kept";
}

// Two processes keep five games each at once: all ten are there.
TEST_F(Keep, TwoProgramsKeepingAtOnceKeepBoth)
{
    static_assert(KEPT_GAMES >= 10, "both writers' games fit the history");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            char byte;
            close(go[1]);
            if (read(go[0], &byte, 1) != 0)
                _exit(3);
            ScoreStore store;
            for (int n = 1; n <= 5; ++n)
                if (keep_game(&store, path, {(w + 1) * 1000 + n, 1, DAY}) != 0)
                    _exit(1);
            _exit(0);
        }
    }
    close(go[0]);
    close(go[1]);  // both start together
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ScoreStore store;
    ASSERT_EQ(read_scores(&store, path), STORE_READ);
    ASSERT_EQ(store.games, 10);
    std::int32_t seen[2] = {0, 0};
    for (std::int32_t i = 0; i < store.games; ++i)
        ++seen[store.game[i].score / 1000 - 1];
    EXPECT_EQ(seen[0], 5);
    EXPECT_EQ(seen[1], 5);
    EXPECT_EQ(store.best, 2005);
}

TEST_F(Keep, ScoresReport)
{
    ScoreStore store;
    clear_scores(&store);
    EXPECT_EQ(scores_report(&store), "Best score: 0\nNo games kept yet.\n");
    add_game(&store, {1230, 4, 20261130});
    add_game(&store, {40, 1, DAY});
    EXPECT_EQ(scores_report(&store), "Best score: 1230\n"
                                     "Last games, newest first:\n"
                                     "  2026-12-21  level 1  score 40\n"
                                     "  2026-11-30  level 4  score 1230\n");
}

TEST_F(Keep, CommentsBlankLinesAndWindowsLineEndsAreRead)
{
    spit(path, "dotwick-scores 1\r\n# mine\r\n\r\nbest 500\r\ngame 30 2 2026-01-05\r\n");
    ScoreStore store;
    ASSERT_EQ(read_scores(&store, path), STORE_READ);
    EXPECT_EQ(store.best, 500);
    ASSERT_EQ(store.games, 1);
    EXPECT_EQ(store.game[0].date, 20260105);
}

// A store that cannot be used: how to make it, and the reason its line gives.
struct Unreadable {
    const char *name;
    void (*make)(const std::string &path);
    const char *why;
};

void corrupt(const std::string &path) { spit(path, "dotwick-scores 1\nbest 10\ngame ten 1 2026-12-21\n"); }
void garbage(const std::string &path) { spit(path, std::string("\x89PNG\r\n\x1a\n\0\0", 10)); }
void empty(const std::string &path) { spit(path, ""); }
void newer(const std::string &path) { spit(path, "dotwick-scores 2\nbest 10\nfuture 3\n"); }
void folder(const std::string &path) { std::filesystem::create_directory(path); }
void fifo(const std::string &path) { mkfifo(path.c_str(), 0644); }
void device(const std::string &path) { std::filesystem::create_symlink("/dev/zero", path); }
void endless(const std::string &path)
{
    // a version line, then a million comment lines: no store is so long
    std::string text = "dotwick-scores 1\n";
    for (int i = 0; i < 100000; ++i)
        text += "# endless\n";
    spit(path, text);
}
void huge(const std::string &path)
{
    spit(path, "dotwick-scores 1\n");
    std::filesystem::resize_file(path, 1ll << 32);  // sparse: 4 GiB of zeros
}

// clang-format off
constexpr Unreadable UNREADABLE[] = {
    {"corrupt",  corrupt, "line 3 is not understood"},
    {"garbage",  garbage, "not a scores file (no version line)"},
    {"empty",    empty,   "empty (no version line)"},
    {"newer",    newer,   "written by a newer version of the game (version 2)"},
    {"folder",   folder,  "a folder, not a file"},
    {"fifo",     fifo,    "not a plain file"},
    {"device",   device,  "not a plain file"},
    {"endless",  endless, "longer than 65536 bytes, not a scores file"},
    {"huge",     huge,    "longer than 65536 bytes, not a scores file"},
};
// clang-format on

// What a path is on disk: its type and, for a file, its bytes.
std::string what_is(const std::string &path)
{
    const auto type = std::filesystem::symlink_status(path).type();
    if (type == std::filesystem::file_type::regular && std::filesystem::file_size(path) < (1u << 20))
        return "file:" + slurp(path);
    return "type " + std::to_string(static_cast<int>(type)) + " size " +
           (type == std::filesystem::file_type::regular ? std::to_string(std::filesystem::file_size(path)) : "-");
}

TEST_F(Keep, AStoreThatCannotBeReadIsNamedOnceAndLeftAsItWas)
{
    for (const Unreadable &c : UNREADABLE) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        c.make(path);
        const std::string before = what_is(path);
        ScoreStore store;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(read_scores(&store, path), STORE_UNREADABLE);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "dotwick: scores file " + path + " left as it is: " + c.why + "\n");
        EXPECT_EQ(store.best, 0);
        EXPECT_EQ(store.games, 0);
        // keeping a game does not touch it either
        ::testing::internal::CaptureStderr();
        EXPECT_NE(keep_game(&store, path, {90, 1, DAY}), 0);
        const std::string second = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 1) << second;
        EXPECT_EQ(what_is(path), before);
        EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    }
}

// As root every file can be read: the reader drops to nobody in a child.
TEST_F(Keep, AnUnreadableFileIsNamedAndLeftAsItWas)
{
    spit(path, "dotwick-scores 1\nbest 10\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(2);
            ScoreStore store;
            std::_Exit(read_scores(&store, path) == STORE_UNREADABLE && store.best == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "^dotwick: scores file " + path + " left as it is: cannot be read: Permission denied\n$");
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(slurp(path), "dotwick-scores 1\nbest 10\n");
}

TEST_F(Keep, AFailedWriteIsNamedAndLeavesTheOldFileWhole)
{
    ScoreStore store;
    clear_scores(&store);
    add_game(&store, {80, 1, DAY});
    ASSERT_EQ(write_scores(&store, path), 0);
    const std::string before = slurp(path);
    // the temporary file's place is taken by a folder: it cannot be made
    std::filesystem::create_directory(path + ".new");
    add_game(&store, {90, 1, DAY});
    ::testing::internal::CaptureStderr();
    EXPECT_NE(write_scores(&store, path), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "dotwick: scores not kept in " + path + ": Is a directory\n");
    EXPECT_EQ(slurp(path), before);
}

TEST_F(Keep, AStoresNameIsShownEscaped)
{
    const std::string odd = dir + "/a\nb";
    folder(odd);
    ScoreStore store;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_scores(&store, odd), STORE_UNREADABLE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "dotwick: scores file " + dir + "/a\\nb left as it is: a folder, not a file\n");
}

}  // namespace
