// Counted allocation: every heap block of the game's own passes through here.
#include "util/memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::int32_t outstanding = 0;

void *(*xmalloc_backend)(std::size_t size) = std::malloc;

void (*exhaustion_notice)(const char *message) = nullptr;

namespace {

// Reports exhausted memory, hands the message to the notice when one is set
// (which may wait for the player), and ends the process. The streams are
// flushed by hand because no exit handler runs: the graphics library's
// would talk to a display connection that may itself have run out.
[[noreturn]] void out_of_memory()
{
    static const char MESSAGE[] = "ERROR xmalloc\nYou may be out of memory\n\n";
    std::fputs(MESSAGE, stdout);
    std::fflush(nullptr);
    if (exhaustion_notice)
        exhaustion_notice(MESSAGE);
    std::_Exit(41);
}

// A counted block of size bytes; a size of 0 asks for 1, so that the
// allocator never answers null for a request that did not fail.
void *counted_block(std::size_t size)
{
    void *block = xmalloc_backend(size > 0 ? size : 1);
    if (!block)
        out_of_memory();
    ++outstanding;
    return block;
}

}  // namespace

void *xmalloc(std::int32_t size)
{
    if (size < 0)
        out_of_memory();
    return counted_block(static_cast<std::size_t>(size));
}

void xfree(void *block)
{
    if (!block) {
        std::puts("Can't free(NULL)");
        return;
    }
    --outstanding;
    std::free(block);
}

void report_outstanding()
{
    if (outstanding != 0)
        std::fprintf(stderr, "Outstanding Memory Alloctations (%d remaining)\n", static_cast<int>(outstanding));
}

map new_map(std::int32_t width, std::int32_t height)
{
    // The row array's size is worked out in size_t: in 32 bits a tall map
    // would wrap round to a small block.
    constexpr std::size_t MAX_ROWS = SIZE_MAX / sizeof(unsigned char *);
    if (width < 0 || height < 0 || static_cast<std::size_t>(height) > MAX_ROWS)
        out_of_memory();
    map m = static_cast<map>(counted_block(static_cast<std::size_t>(height) * sizeof(unsigned char *)));
    for (std::int32_t r = 0; r < height; ++r)
        m[r] = static_cast<unsigned char *>(xmalloc(width));
    return m;
}

void fill_map(map m, std::int32_t width, std::int32_t height, unsigned char value)
{
    for (std::int32_t r = 0; r < height; ++r)
        std::memset(m[r], value, static_cast<std::size_t>(width));
}

void delete_map(map m, std::int32_t height)
{
    if (!m) {
        std::puts("delete_map: attempt to free NULL");
        return;
    }
    for (std::int32_t r = 0; r < height; ++r)
        xfree(m[r]);
    xfree(m);
}
