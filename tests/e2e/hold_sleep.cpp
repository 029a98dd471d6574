// A test-only library, preloaded into a program, that holds the program
// still at the start of a long sleep when the test asks for it, so that the
// test sees a picture that the game shows once and briefly (the attract
// screen's opening, a level start) however loaded the machine is: the
// picture stays until the test has looked.
//
// DOTWICK_HOLD names a file of three unsigned 64-bit counts, in the
// machine's byte order, that the test maps too: the holds it has asked for,
// the holds the program has reached, the holds it has released. A long
// sleep is a run of slices (the layer takes every sleep longer than a frame
// so: gfx/sleep_slice.h), begun by its first slice; a hold asked for and not
// yet reached is reached there, once the drawing before it has reached the
// X server, and the sleep goes on when the test releases it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gfx/sleep_slice.h"

namespace {

enum Count { ASKED, REACHED, RELEASED, COUNTS };

using RestFn = void (*)(unsigned int);
using FlushFn = void (*)();

struct Holder {
    RestFn real_rest;
    FlushFn flush_display;   // the library's own flush to the X server, if any
    std::uint64_t *counts;   // null when no file could be mapped
};

// Finds the library's rest and display flush, and maps the counts file, once.
Holder open_holder()
{
    Holder h{reinterpret_cast<RestFn>(dlsym(RTLD_NEXT, "rest")),
             reinterpret_cast<FlushFn>(dlsym(RTLD_DEFAULT, "_xwin_flush_buffers")), nullptr};
    const char *path = std::getenv("DOTWICK_HOLD");
    if (!path)
        return h;
    const int fd = open(path, O_RDWR);
    if (fd < 0)
        return h;
    void *p = mmap(nullptr, COUNTS * sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED)
        h.counts = static_cast<std::uint64_t *>(p);
    close(fd);
    return h;
}

const Holder &holder()
{
    static const Holder h = open_holder();
    return h;
}

std::uint64_t load(Count which)
{
    return __atomic_load_n(&holder().counts[which], __ATOMIC_ACQUIRE);
}

// Reaches the next hold when one is asked for, and waits for its release.
void hold_if_asked()
{
    if (!holder().counts)
        return;
    const std::uint64_t next = load(REACHED) + 1;
    if (load(ASKED) < next)
        return;
    if (holder().flush_display)
        holder().flush_display();
    __atomic_store_n(&holder().counts[REACHED], next, __ATOMIC_RELEASE);
    const timespec millisecond{0, 1000000};
    while (load(RELEASED) < next)
        nanosleep(&millisecond, nullptr);
}

thread_local bool in_run = false;  // a run of slices is under way on this thread

}  // namespace

// Allegro's sleep: the first slice of a run may hold first.
extern "C" void rest(unsigned int ms)
{
    const bool slice = ms == static_cast<unsigned>(SLEEP_SLICE_MS);
    if (slice && !in_run)
        hold_if_asked();
    in_run = slice;
    if (!holder().real_rest)
        std::abort();  // preloaded into a program without the library
    holder().real_rest(ms);
}

// The C library's flush; the layer flushes standard output before each
// sleep, so one ends a run of slices.
extern "C" int fflush(FILE *stream)
{
    static const auto real_fflush = reinterpret_cast<int (*)(FILE *)>(dlsym(RTLD_NEXT, "fflush"));
    if (stream == stdout)
        in_run = false;
    return real_fflush(stream);
}
