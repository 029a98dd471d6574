// Dotwick: start-up, attract screen and games in turn, shutdown.
#include "gfx/entry.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "game/attract.h"
#include "game/demo.h"
#include "game/game.h"
#include "game/keep.h"
#include "game/options.h"
#include "game/play.h"
#include "game/targets.h"
#include "gfx/display.h"
#include "gfx/system.h"
#include "gfx/games.h"
#include "util/memory.h"
#include "util/text.h"

namespace {

// Kept scores: the store's file, "" when the scores are not kept.
std::string kept_path;

// --scores: the kept best and last games on stdout.
int show_kept_scores()
{
    ScoreStore store;
    read_scores(&store, scores_path());
    say(SAY_OUT_NOTICE, scores_report(&store));  // no name in it: the scores and dates the reader checked
    return 0;
}

// With keeping on: TOP starts at the kept best. A store that cannot be read
// was named, and is left alone for this run.
void open_kept_scores(Game *game)
{
    kept_path = scores_path();
    if (kept_path.empty())
        say(SAY_ERROR_NOTICE, "{}: no folder to keep scores in; they are not kept\n", {program_name()});
    ScoreStore store;
    if (read_scores(&store, kept_path) == STORE_UNREADABLE)
        kept_path.clear();
    game->high_score = store.best;
}

// Keeps a game that ended or scored, and shows the best any program kept.
void keep_ended_game(Game *game)
{
    if (kept_path.empty() || (!game->game_over && game->score == 0))
        return;
    ScoreStore store;
    keep_game(&store, kept_path, KeptGame{game->score, game->level + 1, today()});
    if (store.best > game->high_score)
        game->high_score = store.best;
}

// The maps' folder when neither the command line nor the settings file names
// one: the installed commands name the installed maps' folder in
// DOTWICK_MAPS; otherwise null, the working folder.
const char *default_map_folder()
{
    const char *installed = std::getenv("DOTWICK_MAPS");
    return installed && installed[0] != '\0' ? installed : nullptr;
}

// The windowed program's title says a pace below the full one.
void note_pace(std::int32_t pace)
{
    set_pace(pace);
    if (pace < PACE_FULL)
        gfx_set_title_note((" (pace " + std::to_string(pace) + "%)").c_str());
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    const OptionsOutcome outcome = parse_options(&options, argc, argv);
    if (outcome == OPTIONS_SCORES)
        return show_kept_scores();
    if (outcome != OPTIONS_PLAY)
        return outcome == OPTIONS_DONE ? 0 : 2;
    if (options.demo_path && !load_demo(options.demo_path, options.demo_timed))
        return 2;  // named on stderr before any display opens
    if (options.demo_path)
        take_demo_settings(&options);
    deal_seed(options.seeded, options.seed);
    set_map_folder(options.maps_dir ? options.maps_dir : default_map_folder());
    if (!record_target_allowed(&options))
        return 2;  // named on stderr before any display opens
    note_pace(options.pace);
    bind_settings_keys(&options);
    gfx_set_options(&options.display);

    std::puts(GAME_TITLE);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    gfx_init();
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    if (options.keep_scores)
        open_kept_scores(game);

    if (options.demo_path)
        play_demo_game(game);
    while (!quit && !options.demo_path) {
        run_attract(game);  // any mapped key starts a game, the quit key too
        deal_game_seed(options.seeded, options.seed);  // a seed of the platform's own for each game
        if (options.record_path || gfx_keeps_games())
            start_recording(options.record_path, play_settings_text(&options));  // the first game only, but on the page
        options.record_path = nullptr;
        play_game(game);
        keep_ended_game(game);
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
