// Makes real games for the board's tests and its load figures: each played
// by the game's own code over the tests' layer (tests/fake_gfx.cpp) on the
// bundled maps, steered by a script of its own, its ghosts drawing from a
// dealt seed, and recorded by the game's own recorder until the ghosts end
// it.
//   board_make_demos MAPS_DIR OUT_DIR < LINES
// Each line "N SEED [PACE [ACTION]]" writes OUT_DIR/game-N.dwd: the game
// steered by script N (whose length varies with N, so that the games are
// of mixed lengths), dealt SEED, at PACE percent (100), pressing the key of
// ACTION once at its 20th poll when one is given.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/demo.h"
#include "game/game.h"
#include "game/options.h"
#include "game/play.h"
#include "gfx/input.h"
#include "tests/fake_gfx.h"

namespace {

// The polls a game's steering lasts: from a few to some thousands.
std::vector<int> steering(int number)
{
    std::srand(static_cast<unsigned>(number) * 7919u + 1u);
    const int spans = 1 + number % 40;
    std::vector<int> codes;
    for (int s = 0; s < spans; ++s) {
        const int action = ACTION_LEFT + std::rand() % 4;
        const int held = 5 + std::rand() % 60;
        codes.insert(codes.end(), static_cast<std::size_t>(held), action);
    }
    return codes;
}

bool make_game(const std::string &out_dir, int number, int seed, int pace, int action)
{
    fake::reset();
    quit = 0;
    std::vector<int> script = steering(number);
    if (action)
        script[19] = action;
    fake::script_actions(script);
    fake::hold_action(ACTION_NONE);
    char program[] = "dotwick";
    char *no_args[] = {program, nullptr};
    Options options;
    parse_options(&options, 1, no_args);
    options.pace = pace;
    set_pace(pace);
    deal_seed(1, seed);
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    start_recording(nullptr, play_settings_text(&options));
    play_game(game);
    const Bytes &bytes = recorded_bytes();
    const std::string path = out_dir + "/game-" + std::to_string(number) + ".dwd";
    std::FILE *file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data, 1, static_cast<std::size_t>(bytes.size), file) ==
                                     static_cast<std::size_t>(bytes.size);
    if (file)
        std::fclose(file);
    reset_demo();
    delete_game(game);
    return written;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: board_make_demos MAPS_DIR OUT_DIR < LINES\n");
        return 2;
    }
    set_map_folder(argv[1]);
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        int number = 0, seed = 0, pace = 100, action = 0;
        if (std::sscanf(line, "%d %d %d %d", &number, &seed, &pace, &action) < 2) {
            std::fprintf(stderr, "board_make_demos: not N SEED [PACE [ACTION]]: %s", line);
            return 2;
        }
        if (!make_game(argv[2], number, seed, pace, action)) {
            std::fprintf(stderr, "board_make_demos: game %d could not be written in %s\n", number, argv[2]);
            return 1;
        }
    }
    return 0;
}
