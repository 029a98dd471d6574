// The random draws of the ghosts.
#pragma once

// The next number from the program's pseudo-random generator (never negative).
int random_draw();
