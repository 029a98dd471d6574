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
#include <vector>

#include "game/keep.h"
#include "tests/fake_gfx.h"
#include "tests/scratch_dir.h"

namespace {

// Tests how finished games are kept in a text file, from adding and writing them to reading them
// back and reporting them. The fixture gives each test its own scratch folder and store path, and
// slurp and spit look at or plant the raw bytes there without going through the code under test. A
// table of unusable stores drives one test that demands a fixed message, an empty result and an
// untouched file. Other tests cover two processes writing at once, a file without read permission
// and a write that fails halfway.
constexpr std::int32_t DAY = 20261221;

// Binary mode keeps line ends and zero bytes as they are. A file that cannot be opened gives an
// empty string, just as an empty file does.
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
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // and the next read sees all of it.
    std::ofstream(path, std::ios::binary) << text;
}

class Keep : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        dir = new_scratch_dir("keep");
        ASSERT_FALSE(dir.empty());
        // Has to come before scores_path, which must find the scratch folder and not the player's
        // real data.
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
    // Dates are plain numbers, year * 10000 + month * 100 + day, so 20261220 is written to the
    // file as 2026-12-20.
    add_game(&store, {120, 1, 20261220});
    add_game(&store, {40, 2, DAY});
    ASSERT_EQ(write_scores(&store, path), 0);
    const std::string text = slurp(path);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "dotwick-scores 1\n");
    // The leading newline proves that best starts a line, while leaving room for other lines after
    // the version. Games are written newest first, as score, level and date.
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
    // Adds enough games to push out four: the 9990 one and those scoring 10, 20 and 30. The newest
    // ends at index 0 and the oldest one left, with 40, at the last index.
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
    // A missing file has its own result, apart from an unreadable one, and still leaves the store
    // filled in as empty.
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
    // A starting gate: no byte is ever written, and the children wait in read until the last write
    // end is closed.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            char byte;
            // Each child closes its own copy of the write end; otherwise it would hold the pipe
            // open itself and wait for ever.
            close(go[1]);
            if (read(go[0], &byte, 1) != 0)
                _exit(3);
            ScoreStore store;
            // Writer 0 keeps scores 1001 to 1005 and writer 1 keeps 2001 to 2005, so the score
            // tells who wrote it. The children leave through _exit, which skips the test program's
            // own clean-up.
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
    // Dividing by 1000 and taking off 1 gives the writer: 1003 counts for index 0 and 2003 for
    // index 1.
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
    // The blank line here holds only a carriage return. The best of 500 is higher than the one
    // game listed, and must be taken from its own line, not worked out from the games.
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
// The length of 10 is needed because of the zero bytes: without it the string would stop at the
// first one.
void garbage(const std::string &path) { spit(path, std::string("\x89PNG\r\n\x1a\n\0\0", 10)); }
void empty(const std::string &path) { spit(path, ""); }
// The unknown third line must not be what gets reported; the version has to be judged first.
void newer(const std::string &path) { spit(path, "dotwick-scores 2\nbest 10\nfuture 3\n"); }
void folder(const std::string &path) { std::filesystem::create_directory(path); }
// Opening a fifo to read normally blocks until a writer comes, so a reader that does not check the
// type first would hang here.
void fifo(const std::string &path) { mkfifo(path.c_str(), 0644); }
void device(const std::string &path) { std::filesystem::create_symlink("/dev/zero", path); }
void endless(const std::string &path)
{
    // a version line, then a million comment lines: no store is so long
    std::string text = "dotwick-scores 1\n";
    // 100000 lines of 10 bytes plus the 17-byte version line make 1000017 bytes: far over the
    // reader's limit, but under the 1 MiB up to which what_is compares contents.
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
    // Looks at the link itself and does not follow it, so the device case is never read. Files of
    // 1 MiB or more are compared by type and size only, which keeps the 4 GiB one out of memory.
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
        // The cases share one path, and a folder or fifo left by the last one would get in the
        // way. For a link, this removes the link and not its target.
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
    // The folder must stay open to other users, so that the refusal comes from the file's own
    // mode.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // The block runs in a child process, so the test itself keeps its rights. The group is dropped
    // before the user, since setgid would fail once root is given up. Exit code 2 means the drop
    // failed, 1 a wrong result.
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
    // the store's place is a folder holding a file: the rename cannot replace it
    std::filesystem::create_directory(path);
    spit(path + "/inside", "mine");
    ScoreStore store;
    clear_scores(&store);
    add_game(&store, {90, 1, DAY});
    ::testing::internal::CaptureStderr();
    EXPECT_NE(write_scores(&store, path), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dotwick: scores not kept in " + path + ": Is a directory\n");
    EXPECT_EQ(slurp(path + "/inside"), "mine");
    std::int32_t left = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        left += entry.path() != path;
    EXPECT_EQ(left, 0) << "the temporary file is removed";
}

// A link planted where the temporary file used to be named, or where the
// lock is: neither link is followed, and nothing is written through it.
TEST_F(Keep, PlantedLinksBesideTheStoreAreNotFollowed)
{
    const std::string elsewhere = dir + "/elsewhere";
    spit(elsewhere, "another file of the player's\n");
    std::filesystem::create_symlink(elsewhere, path + ".new");
    ScoreStore store;
    ASSERT_EQ(keep_game(&store, path, {60, 1, DAY}), 0);
    EXPECT_EQ(slurp(elsewhere), "another file of the player's\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".new"));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    ASSERT_EQ(read_scores(&store, path), STORE_READ);
    EXPECT_EQ(store.best, 60);

    // a dangling link as the lock: no file is made at its end, nothing is kept
    std::filesystem::remove(path + ".lock");
    std::filesystem::create_symlink(dir + "/made-through-the-link", path + ".lock");
    const std::string before = slurp(path);
    ::testing::internal::CaptureStderr();
    EXPECT_NE(keep_game(&store, path, {70, 1, DAY}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dotwick: scores not kept in " + path + ": the lock file " +
                                                             path + ".lock cannot be used: Too many levels of symbolic links\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/made-through-the-link"));
    EXPECT_EQ(slurp(path), before);
}

// A store kept through a link (a synced folder) is written where the link
// leads, beside its end; the link stays. A link to nothing yet makes the file there.
TEST_F(Keep, AStoreBehindALinkIsWrittenThroughIt)
{
    const std::string synced = dir + "/synced";
    std::filesystem::create_directory(synced);
    struct Case {
        const char *name;
        bool there;  // the link's end holds a store already
    };
    for (const Case c : {Case{"a store", true}, Case{"nothing yet", false}}) {
        SCOPED_TRACE(c.name);
        const std::string real = synced + "/mine.txt";
        std::filesystem::remove(path);
        std::filesystem::remove(real);
        if (c.there)
            spit(real, "dotwick-scores 1\nbest 500\ngame 500 2 2026-12-20\n");
        std::filesystem::create_symlink("synced/mine.txt", path);  // relative, as ln -s makes it
        EXPECT_EQ(store_file(path), real);
        ScoreStore store;
        ASSERT_EQ(keep_game(&store, path, {40, 1, DAY}), 0);
        EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the link stays a link";
        EXPECT_TRUE(std::filesystem::exists(real + ".lock")) << "the lock beside the link's end";
        ScoreStore kept;
        ASSERT_EQ(read_scores(&kept, real), STORE_READ);
        EXPECT_EQ(kept.best, c.there ? 500 : 40);
        EXPECT_EQ(kept.games, c.there ? 2 : 1);
        EXPECT_EQ(kept.game[0].score, 40);
    }
}

// The lock cannot be had (a folder in its place): nothing is kept and one
// line says so, by each of sixteen programs ending games at once; with the
// lock back, the sixteen keep their games one after another, none lost.
TEST_F(Keep, SixteenWritersKeepNothingUnlockedAndLoseNoGameLocked)
{
    constexpr int WRITERS = 16;
    const std::string old = "dotwick-scores 1\nbest 500\ngame 500 2 2026-12-20\n";
    struct Round {
        const char *name;
        bool locked;
    };
    for (const Round round : {Round{"the lock taken away", false}, Round{"the lock there", true}}) {
        SCOPED_TRACE(round.name);
        std::filesystem::remove_all(path + ".lock");
        spit(path, old);
        if (!round.locked)
            std::filesystem::create_directory(path + ".lock");
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t writers[WRITERS];
        for (int w = 0; w < WRITERS; ++w) {
            writers[w] = fork();
            ASSERT_GE(writers[w], 0);
            if (writers[w] == 0) {
                alarm(60);  // a writer that never ends ends here
                char byte;
                close(go[1]);
                if (read(go[0], &byte, 1) != 0)
                    _exit(3);
                if (!std::freopen((dir + "/said." + std::to_string(w)).c_str(), "w", stderr))
                    _exit(4);
                ScoreStore store;
                const int kept = keep_game(&store, path, {1000 + w, 1, DAY});
                {  // what this writer left in the store: its history, newest first
                    std::ofstream out(dir + "/history." + std::to_string(w));
                    for (std::int32_t i = 0; kept == 0 && i < store.games; ++i)
                        out << store.game[i].score << " ";
                }
                std::fflush(stderr);
                _exit(kept == 0 ? 0 : 1);
            }
        }
        close(go[0]);
        close(go[1]);  // all start together
        std::vector<std::vector<int>> history(WRITERS);
        for (int w = 0; w < WRITERS; ++w) {
            int status = 0;
            ASSERT_EQ(waitpid(writers[w], &status, 0), writers[w]);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), round.locked ? 0 : 1) << "writer " << w;
            const std::string said = slurp(dir + "/said." + std::to_string(w));
            if (round.locked) {
                EXPECT_EQ(said, "");
            } else {
                EXPECT_EQ(said, "dotwick: scores not kept in " + path + ": the lock file " + path +
                                    ".lock cannot be used: Is a directory\n");
            }
            std::istringstream scores(slurp(dir + "/history." + std::to_string(w)));
            for (int score; scores >> score;)
                history[w].push_back(score);
        }
        if (!round.locked) {
            EXPECT_EQ(slurp(path), old) << "nothing was written without the lock";
            continue;
        }
        // Locked, the writes form one chain: each writer's history is its game
        // in front of exactly one other writer's (or of the old store), so no
        // game was written over.
        std::vector<int> followers(WRITERS + 1, 0);  // the last: the old store
        for (int w = 0; w < WRITERS; ++w) {
            ASSERT_FALSE(history[w].empty());
            EXPECT_EQ(history[w][0], 1000 + w);
            const std::vector<int> before(history[w].begin() + 1, history[w].end());
            ASSERT_FALSE(before.empty());
            const int previous = before[0] == 500 ? WRITERS : before[0] - 1000;
            ASSERT_TRUE(previous >= 0 && previous <= WRITERS) << before[0];
            ++followers[previous];
            if (previous < WRITERS) {
                std::vector<int> expected = history[previous];
                expected.resize(std::min<std::size_t>(expected.size(), KEPT_GAMES - 1));
                EXPECT_EQ(before, expected) << "writer " << w << " read what writer " << previous << " wrote";
            }
        }
        for (int w = 0; w <= WRITERS; ++w)
            EXPECT_LE(followers[w], 1) << "two writers wrote over the same store: a game was lost";
        ScoreStore store;
        ASSERT_EQ(read_scores(&store, path), STORE_READ);
        EXPECT_EQ(store.games, KEPT_GAMES);
        EXPECT_EQ(store.best, 1000 + WRITERS - 1);
    }
}

// The writer and the reader agree: every store that reads is written back
// in a form that reads again as the same store (a year below 1000 keeps its
// four digits).
TEST_F(Keep, EveryStoreThatReadsIsWrittenBackReadably)
{
    // clang-format off
    const char *const STORES[] = {
        "dotwick-scores 1\nbest 10\ngame 10 1 2026-12-21\n",
        "dotwick-scores 1\nbest 10\ngame 10 1 0999-01-01\n",
        "dotwick-scores 1\nbest 10\ngame 10 1 +026-12-01\n",
        "dotwick-scores 1\nbest 10\ngame 10 1 0000-01-01\n",
        "dotwick-scores 1\nbest 10\ngame 10 1 0001-02-03\n",
        "dotwick-scores 1\nbest 10\ngame 10 1 9999-12-31\n",
        "dotwick-scores 1\nbest 10\ngame 10 1  999-01-01\n",
        "dotwick-scores 1\r\nbest 700\r\ngame 700 13 2027-01-04\r\ngame 5 1 1970-01-01\r\n",
        "dotwick-scores 1\nbest 999999999\n",
        "dotwick-scores 1\n",
    };
    // clang-format on
    for (const char *text : STORES) {
        SCOPED_TRACE(text);
        spit(path, text);
        ScoreStore first;
        ASSERT_EQ(read_scores(&first, path), STORE_READ);
        ASSERT_EQ(write_scores(&first, path), 0);
        ScoreStore again;
        ::testing::internal::CaptureStderr();
        ASSERT_EQ(read_scores(&again, path), STORE_READ) << slurp(path);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(scores_text(&again), scores_text(&first));
        EXPECT_EQ(again.games, first.games);
        for (std::int32_t i = 0; i < first.games; ++i)
            EXPECT_EQ(again.game[i].date, first.game[i].date);
    }
}

TEST_F(Keep, AStoresNameIsShownEscaped)
{
    // The name holds a real newline. Printed raw it would split the message in two; the expected
    // text has a backslash and an n instead.
    const std::string odd = dir + "/a\nb";
    folder(odd);
    ScoreStore store;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_scores(&store, odd), STORE_UNREADABLE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "dotwick: scores file " + dir + "/a\\nb left as it is: a folder, not a file\n");
}

}  // namespace
