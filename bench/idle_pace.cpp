// The floor of the programs' processor share: the windowed program's start-up
// and game window, then nothing but its frame loop's sleep and key poll at a
// given pace, until the quit key. tests/e2e/pace.py measures it beside them.
//   idle_pace MS        (35: level-1 play; 50: the attract screen)
#include <allegro.h>

#include <cstdlib>

#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/system.h"

int main(int argc, char **argv)
{
    const int ms = argc > 1 ? std::atoi(argv[1]) : 35;
    gfx_init();
    BITMAP *window = new_window("Dotwick... Gulpo for Zorbs!", 600, 400, 10, 20);
    while (read_action() != ACTION_QUIT)
        gfx_delay(ms);
    destroy_window(window);
    gfx_exit();
    return 0;
}
END_OF_MAIN()
