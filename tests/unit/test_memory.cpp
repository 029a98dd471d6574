// Counted allocation and byte maps.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/memory.h"

namespace {

void *no_memory(std::size_t) { return nullptr; }

TEST(Memory, CountsBlocksNotBytes)
{
    const std::int32_t before = outstanding;
    void *a = xmalloc(1);
    void *b = xmalloc(100000);
    EXPECT_EQ(outstanding, before + 2);
    xfree(a);
    xfree(b);
    EXPECT_EQ(outstanding, before);
}

TEST(Memory, FreeingNullIsReportedAndChangesNothing)
{
    const std::int32_t before = outstanding;
    testing::internal::CaptureStdout();
    xfree(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't free(NULL)\n");
    EXPECT_EQ(outstanding, before);
}

// Runs body in a child process with standard output fully buffered, as it
// is when sent to a file or a pipe; returns the child's output and status.
template <typename Body>
std::string in_child(Body body, int *status)
{
    testing::internal::CaptureStdout();
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
        body();
        std::_Exit(0);
    }
    waitpid(pid, status, 0);
    return testing::internal::GetCapturedStdout();
}

void exit_handler_ran() { std::fputs("exit handler ran\n", stdout); }

TEST(Memory, ExhaustionEndsAtOnceWithStatus41AndThreeLines)
{
    // What was written before is flushed with the message; exit handlers
    // (the graphics library's need the display) do not run.
    int status = 0;
    const std::string out = in_child(
        [] {
            std::atexit(exit_handler_ran);
            std::fputs("before\n", stdout);
            xmalloc_backend = no_memory;
            xmalloc(16);
        },
        &status);
    EXPECT_EQ(out, "before\nERROR xmalloc\nYou may be out of memory\n\n");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 41);
}

TEST(Memory, ExitReportNamesTheOutstandingCountOnStderr)
{
    const std::int32_t before = outstanding;
    ASSERT_EQ(before, 0) << "the report is exact only from a clean count";
    const struct {
        int blocks;
        const char *report;
    } cases[] = {
        {0, ""},
        {1, "Outstanding Memory Alloctations (1 remaining)\n"},
        {3, "Outstanding Memory Alloctations (3 remaining)\n"},
    };
    for (const auto &c : cases) {
        void *blocks[3] = {};
        for (int i = 0; i < c.blocks; ++i)
            blocks[i] = xmalloc(8);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        report_outstanding();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        for (int i = 0; i < c.blocks; ++i)
            xfree(blocks[i]);
    }
    EXPECT_EQ(outstanding, before);
}

// The allocator behind xmalloc in the death tests: it names the size it
// was asked for on standard error, then fails.
void *name_the_size_and_fail(std::size_t size)
{
    std::fprintf(stderr, "asked for %zu bytes\n", size);
    return nullptr;
}

TEST(MemoryDeathTest, FailedRequestsEndWithStatus41)
{
    // Negative sizes never reach the allocator; a tall map's row array is
    // asked for in full, not as a size wrapped round in 32 bits.
    struct Case {
        const char *what;
        void (*request)();
        const char *stderr_text;  // a regular expression
    };
    static const Case CASES[] = {
        {"xmalloc(-1)", [] { xmalloc(-1); }, "^$"},
        {"xmalloc(INT32_MIN)", [] { xmalloc(INT32_MIN); }, "^$"},
        {"new_map(-1, 2)", [] { new_map(-1, 2); }, "^$"},
        {"new_map(-1, 0)", [] { new_map(-1, 0); }, "^$"},
        {"new_map(2, -1)", [] { new_map(2, -1); }, "^$"},
        {"new_map(1, 2^28)", [] { new_map(1, 1 << 28); },
         "^asked for 2147483648 bytes\n$"},
        {"new_map(1, 2^29)", [] { new_map(1, 1 << 29); },
         "^asked for 4294967296 bytes\n$"},
        {"new_map(1, INT32_MAX)", [] { new_map(1, INT32_MAX); },
         "^asked for 17179869176 bytes\n$"},
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                xmalloc_backend = name_the_size_and_fail;
                c.request();
            },
            testing::ExitedWithCode(41), c.stderr_text);
    }
}

TEST(Memory, SizeZeroGivesACountedBlock)
{
    // malloc(0) may answer null; one byte is asked for instead, so that a
    // request of nothing is never taken for exhausted memory.
    static std::size_t asked = 0;
    xmalloc_backend = [](std::size_t size) {
        asked = size;
        return std::malloc(size);
    };
    const std::int32_t before = outstanding;
    void *block = xmalloc(0);
    xmalloc_backend = std::malloc;
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(outstanding, before + 1);
    xfree(block);
    EXPECT_EQ(outstanding, before);
}

TEST(Map, RowsAreSeparateBlocksIndexedRowFirst)
{
    const std::int32_t before = outstanding;
    map m = new_map(7, 3);
    EXPECT_EQ(outstanding, before + 4);
    fill_map(m, 7, 3, 9);
    m[2][6] = 1;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(m[y][x], (y == 2 && x == 6) ? 1 : 9) << x << "," << y;
    delete_map(m, 3);
    EXPECT_EQ(outstanding, before);
}

TEST(Map, DeletingNullIsReported)
{
    const std::int32_t before = outstanding;
    testing::internal::CaptureStdout();
    delete_map(nullptr, 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "delete_map: attempt to free NULL\n");
    EXPECT_EQ(outstanding, before);
}

TEST(Map, ShortHeightLeavesTheLastRowsCounted)
{
    const std::int32_t before = outstanding;
    map m = new_map(4, 5);
    unsigned char *row3 = m[3];
    unsigned char *row4 = m[4];
    delete_map(m, 3);
    EXPECT_EQ(outstanding, before + 2);
    xfree(row3);
    xfree(row4);
    EXPECT_EQ(outstanding, before);
}

TEST(Map, NullRowIsReportedAndTheRestReleased)
{
    const std::int32_t before = outstanding;
    map m = new_map(4, 3);
    xfree(m[1]);
    m[1] = nullptr;
    testing::internal::CaptureStdout();
    delete_map(m, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't free(NULL)\n");
    EXPECT_EQ(outstanding, before);
}

}  // namespace
