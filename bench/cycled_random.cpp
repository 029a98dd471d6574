// random_draw for the benchmarks: a fixed script of draws, repeated, so that
// every run plays the same frames.
#include "game/random.h"

#include <cstdint>

namespace {

// The script: a fixed-seed linear congruential sequence, never negative.
constexpr int SCRIPT_LENGTH = 4096;

struct Script {
    int draws[SCRIPT_LENGTH];
};

constexpr Script make_script()
{
    Script s{};
    std::uint32_t v = 12345;
    for (int &d : s.draws) {
        v = v * 1103515245u + 12345u;
        d = static_cast<int>((v >> 16) & 0x7fff);
    }
    return s;
}

constexpr Script SCRIPT = make_script();
int next = 0;

}  // namespace

int random_draw()
{
    const int draw = SCRIPT.draws[next];
    next = (next + 1) % SCRIPT_LENGTH;
    return draw;
}
