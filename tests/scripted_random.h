// The tests' random draws: scripted numbers in place of the generator.
#pragma once

#include <vector>

namespace draws {

// random_draw returns these in turn; past the end it fails the test and returns 0.
void script(const std::vector<int> &values);

// How many scripted draws are still unused.
int remaining();

// How many draws were taken since the last script.
int taken();

}  // namespace draws
