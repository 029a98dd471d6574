// The random sources the ghosts draw from: the platform's generator, and a
// portable one that a dealt seed starts, the same on every platform.
#pragma once

#include <cstdint>

// The next number from the platform's pseudo-random generator, rand()
// seeded by main (never negative).
int random_draw();

// The portable generator. Its state is 64 bits; seeding sets it to the
// seed (0 to 2147483647); each draw steps it by
//   state = state * 6364136223846793005 + 1442695040888963407 (mod 2^64)
// and gives its top 31 bits, state >> 33 (0 to 2147483647). The first draws
// of seed 1 are 908834774, 1093944153, 1392341196, 822192870. Only whole
// unsigned 64-bit steps: the same sequence on Linux, Windows and in the page.
struct SeededDraws {
    std::uint64_t state;
};

inline void seed_draws(SeededDraws *draws, std::int32_t seed)
{
    draws->state = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
}

inline int next_draw(SeededDraws *draws)
{
    draws->state = draws->state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>(draws->state >> 33);
}
