// Dotwick: start-up, attract screen and games in turn, shutdown.
#include "gfx/entry.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/attract.h"
#include "game/game.h"
#include "game/options.h"
#include "game/play.h"
#include "gfx/gfx.h"
#include "util/memory.h"

int main(int argc, char **argv)
{
    Options options;
    const OptionsOutcome outcome = parse_options(&options, argc, argv);
    if (outcome != OPTIONS_PLAY)
        return outcome == OPTIONS_DONE ? 0 : 2;
    set_map_folder(options.maps_dir);
    gfx_set_options(&options.display);

    std::puts(GAME_TITLE);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    gfx_init();
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);

    while (!quit) {
        run_attract(game);  // any mapped key starts a game, the quit key too
        play_game(game);
    }

    delete_game(game);
    gfx_exit();
    report_outstanding();
    gfx_reraise_signal();
    return 0;
}
END_OF_MAIN()
