// The ghosts' random draws come from the standard generator, seeded by main.
#include "game/random.h"

#include <cstdlib>

int random_draw() { return std::rand(); }
