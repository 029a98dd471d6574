// A test-only library, preloaded into a program, that counts the program's
// sleeps by their length in milliseconds, so that a test can tell what the
// game played: one sleep a frame at the level's pace, one for each level
// start and each lost life. The counts live in a file that the test maps too:
// DOTWICK_SLEEP_COUNTS names it, and it holds SLOTS unsigned 64-bit counts in
// the machine's byte order, slot n counting sleeps of n ms (the last slot
// every longer one). Each sleep is counted before it is taken.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr unsigned SLOTS = 2049;

using RestFn = void (*)(unsigned int);

struct Counter {
    RestFn real_rest;
    std::uint64_t *counts;  // null when no file could be mapped
};

// Finds the library's own rest and maps the counts file, once.
Counter open_counter()
{
    Counter c{reinterpret_cast<RestFn>(dlsym(RTLD_NEXT, "rest")), nullptr};
    const char *path = std::getenv("DOTWICK_SLEEP_COUNTS");
    if (!path)
        return c;
    const int fd = open(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return c;
    const off_t size = SLOTS * sizeof(std::uint64_t);
    if (ftruncate(fd, size) == 0) {
        void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED)
            c.counts = static_cast<std::uint64_t *>(p);
    }
    close(fd);
    return c;
}

}  // namespace

// Allegro's sleep, counted, then taken.
extern "C" void rest(unsigned int ms)
{
    static const Counter counter = open_counter();
    if (counter.counts)
        __atomic_fetch_add(&counter.counts[ms < SLOTS - 1 ? ms : SLOTS - 1], 1, __ATOMIC_RELAXED);
    if (!counter.real_rest)
        std::abort();  // preloaded into a program without the library
    counter.real_rest(ms);
}
