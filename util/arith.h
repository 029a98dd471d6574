// Small integer helpers that the game and the layer share.
#pragma once

#include <cstdint>

// The absolute value of v (v above INT32_MIN).
constexpr std::int32_t abs32(std::int32_t v) { return v < 0 ? -v : v; }
