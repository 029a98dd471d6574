// Dotwick: start-up, attract screen and games in turn, shutdown.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/attract.h"
#include "game/demo.h"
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
    if (options.demo_path && !load_demo(options.demo_path, options.demo_timed))
        return 2;  // named on stderr before any display opens
    set_map_folder(options.maps_dir);
    gfx_set_options(&options.display);

    std::puts(GAME_TITLE);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    gfx_init();
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);

    if (options.demo_path)
        play_demo_game(game);
    while (!quit && !options.demo_path) {
        run_attract(game);  // any mapped key starts a game, the quit key too
        if (options.record_path || RECORD_EVERY_GAME)
            start_recording(options.record_path);  // the first game only, but on the page
        options.record_path = nullptr;
        play_game(game);
    }

    delete_game(game);
    const int status = demo_status();
    reset_demo();
    gfx_exit();
    report_outstanding();
    gfx_reraise_signal();
    return status;
}
END_OF_MAIN()
