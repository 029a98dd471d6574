// random_draw for the tests: each draw comes from the script, in order.
#include "tests/scripted_random.h"

#include <gtest/gtest.h>

#include "game/random.h"

namespace {

std::vector<int> values;
std::size_t next = 0;

}  // namespace

namespace draws {

void script(const std::vector<int> &v)
{
    values = v;
    next = 0;
}

int remaining() { return static_cast<int>(values.size()) - static_cast<int>(next); }

int taken() { return static_cast<int>(next); }

}  // namespace draws

int random_draw()
{
    if (next >= values.size()) {
        ADD_FAILURE() << "random_draw called with no scripted value left";
        ++next;
        return 0;
    }
    return values[next++];
}
