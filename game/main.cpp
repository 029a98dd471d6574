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
#include "gfx/gfx.h"
#include "util/memory.h"

namespace {

// Kept scores: the store's file, "" when the scores are not kept.
std::string kept_path;

// --scores: the kept best and last games on stdout.
int show_kept_scores()
{
    ScoreStore store;
    read_scores(&store, scores_path());
    show_notice(scores_report(&store).c_str(), 0);
    return 0;
}

// With keeping on: TOP starts at the kept best. A store that cannot be read
// was named, and is left alone for this run.
void open_kept_scores(Game *game)
{
    kept_path = scores_path();
    if (kept_path.empty())
        show_notice((std::string(program_name()) + ": no folder to keep scores in; they are not kept\n").c_str(), 1);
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
    note_pace(options.pace);
    bind_settings_keys(&options);
    set_map_folder(options.maps_dir);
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
