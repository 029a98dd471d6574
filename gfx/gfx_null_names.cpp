// What the null layer names: no key by name, and no folder for a player's
// files, so that nothing is kept. The tests' double takes the key table
// (keys.cpp) and folders of its own instead.
#include "gfx/input.h"
#include "gfx/places.h"

int key_by_name(const char *) { return -1; }

int keys_of_action(int, int *) { return 0; }

std::string gfx_data_folder() { return ""; }

std::string gfx_config_folder() { return ""; }
