// A test-only library, preloaded into a program, that counts the program's
// sleeps by their length in milliseconds, so that a test can tell what the
// game played: one sleep a frame at the level's pace, one for each level
// start and each lost life (see SLICE_MS below). The counts live in a file
// that the test maps too: DOTWICK_SLEEP_COUNTS names it, and it holds SLOTS unsigned 64-bit counts in
// the machine's byte order, slot n counting sleeps of n ms (the last slot
// every longer one). Each sleep is counted before it is taken, a run of
// slices when the next sleep begins. One more number follows the counts:
// the program's live heap in bytes as the sanitizers' runtime counts it
// (allocated and not yet freed), kept at each sleep, or 0 in a program
// without that runtime.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gfx/sleep_slice.h"

namespace {

constexpr unsigned SLOTS = 2049;
constexpr unsigned HEAP_SLOT = SLOTS;  // after the counts

using RestFn = void (*)(unsigned int);
using HeapFn = std::size_t (*)();

struct Counter {
    RestFn real_rest;
    HeapFn live_heap;       // null without the sanitizers' runtime
    std::uint64_t *counts;  // null when no file could be mapped
};

// Finds the library's own rest and the sanitizers' heap count, and maps the
// counts file, once.
Counter open_counter()
{
    Counter c{reinterpret_cast<RestFn>(dlsym(RTLD_NEXT, "rest")),
              reinterpret_cast<HeapFn>(dlsym(RTLD_DEFAULT, "__sanitizer_get_current_allocated_bytes")),
              nullptr};
    const char *path = std::getenv("DOTWICK_SLEEP_COUNTS");
    if (!path)
        return c;
    const int fd = open(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return c;
    const off_t size = (HEAP_SLOT + 1) * sizeof(std::uint64_t);
    if (ftruncate(fd, size) == 0) {
        void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED)
            c.counts = static_cast<std::uint64_t *>(p);
    }
    close(fd);
    return c;
}

// The game's layer takes a sleep longer than this as a run of slices of this
// length (SLEEP_SLICE_MS in gfx/sleep_slice.h), and flushes standard output before
// each sleep: a run is counted as one sleep of its whole length when the
// thread's next flush of standard output or sleep of another length comes.
constexpr unsigned SLICE_MS = SLEEP_SLICE_MS;

thread_local unsigned run_ms = 0;  // slices of the sleep under way

// The library's own function of that name.
template <typename Fn>
Fn next_fn(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Adds one sleep of ms to its slot.
void count(const Counter &counter, unsigned ms)
{
    if (counter.counts)
        __atomic_fetch_add(&counter.counts[ms < SLOTS - 1 ? ms : SLOTS - 1], 1, __ATOMIC_RELAXED);
}

// Keeps the live heap's size in its slot.
void note_heap(const Counter &counter)
{
    if (counter.counts && counter.live_heap)
        __atomic_store_n(&counter.counts[HEAP_SLOT], counter.live_heap(), __ATOMIC_RELAXED);
}

const Counter &counter()
{
    static const Counter c = open_counter();
    return c;
}

// Counts the run of slices under way, if any, as one sleep.
void end_run()
{
    if (run_ms != 0)
        count(counter(), run_ms);
    run_ms = 0;
}

}  // namespace

// Allegro's sleep, counted, then taken.
extern "C" void rest(unsigned int ms)
{
    if (ms == SLICE_MS) {
        run_ms += ms;
    } else {
        end_run();
        count(counter(), ms);
    }
    note_heap(counter());
    if (!counter().real_rest)
        std::abort();  // preloaded into a program without the library
    counter().real_rest(ms);
}

// The C library's flush; one of standard output ends a run of slices.
extern "C" int fflush(FILE *stream)
{
    static const auto real_fflush = next_fn<int (*)(FILE *)>("fflush");
    if (stream == stdout)
        end_run();
    return real_fflush(stream);
}
