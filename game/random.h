// The random source: the one function the ghosts take their random draws from.
#pragma once

// The next number from the program's pseudo-random generator (never negative).
int random_draw();
