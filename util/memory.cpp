// Counted allocation: every heap block of the game's own passes through here.
#include "util/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::int32_t outstanding = 0;

void *(*xmalloc_backend)(std::size_t size) = std::malloc;

void *xmalloc(std::int32_t size)
{
    void *block = xmalloc_backend(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (!block) {
        std::fputs("ERROR xmalloc\nYou may be out of memory\n\n", stdout);
        std::exit(41);
    }
    ++outstanding;
    return block;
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
    map m = static_cast<map>(xmalloc(height * static_cast<std::int32_t>(sizeof(unsigned char *))));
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
