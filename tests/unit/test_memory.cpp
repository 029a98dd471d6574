// Counted allocation and byte maps.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

TEST(Memory, ExhaustionEndsWithStatus41AndThreeLines)
{
    // A child process runs out of memory; its standard output is captured here.
    testing::internal::CaptureStdout();
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        xmalloc_backend = no_memory;
        xmalloc(16);
        std::_Exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR xmalloc\nYou may be out of memory\n\n");
    EXPECT_TRUE(WIFEXITED(status));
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
