// Linked into a test build of each program: with DOTWICK_FAIL_ALLOC=N in
// the environment, the N-th request through xmalloc fails, so the tests
// can run the real program out of memory at a point of their choosing.
// An exit handler of its own says on standard error whether exit handlers
// ran, which they must not after exhausted memory.
#include <cstdio>
#include <cstdlib>

#include "util/memory.h"

namespace {

long requests_left = 0;

void *fail_at_the_chosen_request(std::size_t size)
{
    return --requests_left == 0 ? nullptr : std::malloc(size);
}

void report_exit_handlers() { std::fputs("exit handlers ran\n", stderr); }

struct Injection {
    Injection()
    {
        const char *n = std::getenv("DOTWICK_FAIL_ALLOC");
        requests_left = n ? std::atol(n) : 0;
        if (requests_left > 0)
            xmalloc_backend = fail_at_the_chosen_request;
        std::atexit(report_exit_handlers);
    }
} injection;

}  // namespace
