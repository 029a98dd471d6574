// Makes real games for the board's tests and its load figures: each played
// by the game's own code over the tests' layer (tests/fake_gfx.cpp) on the
// bundled maps, steered by a script of its own, its ghosts drawing from the
// standard generator seeded with its own number, and recorded by the
// game's own recorder, until the ghosts end it.
//   board_make_demos MAPS_DIR OUT_DIR FIRST COUNT
// writes OUT_DIR/game-N.dwd for N from FIRST on; the steering's length
// varies with N, so that the games are of mixed lengths.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/demo.h"
#include "game/game.h"
#include "game/play.h"
#include "gfx/gfx.h"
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

bool make_game(const std::string &out_dir, int number)
{
    fake::reset();
    quit = 0;
    fake::script_actions(steering(number));
    fake::hold_action(ACTION_NONE);
    std::srand(static_cast<unsigned>(number));
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    start_recording(nullptr);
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
    if (argc != 5) {
        std::fprintf(stderr, "usage: board_make_demos MAPS_DIR OUT_DIR FIRST COUNT\n");
        return 2;
    }
    set_map_folder(argv[1]);
    const int first = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]);
    for (int n = first; n < first + count; ++n)
        if (!make_game(argv[2], n)) {
            std::fprintf(stderr, "board_make_demos: game %d could not be written in %s\n", n, argv[2]);
            return 1;
        }
    return 0;
}
