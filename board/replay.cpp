// dotwick_board_replay: the board's verifier worker. It replays the demo
// on its standard input with the game's own code over the null layer, as
// --timedemo does, and ends with one line for the board:
//   outcome STATUS FRAMES SCORE LEVEL OVER SET FORMAT SEEDED SEED PACE CLOSED CHANGES
// (STATUS 0 played exactly, 1 out of step; OVER 1 when the game ended;
// SET 1 when every level's map is the named set's map for that level, 0
// when one is not, - when no set was named), or "outcome refused" when the
// file is no sound demo. Every line the player prints ("Demo game.dwd:
// ...") comes before it. The board bounds its CPU time and memory; it
// trusts nothing it reads.
//   dotwick_board_replay [--set LINK] < DEMO   LINK: the set's "maze=..." form
//   dotwick_board_replay --set-of DIR          prints the form of DIR's three maps
#include <cstdio>
#include <cstring>

#include "game/demo.h"
#include "game/game.h"
#include "game/maze.h"
#include "game/options.h"
#include "game/play.h"
#include "mapcheck/maze_link.h"
#include "util/memory.h"

namespace {

// The name the player's lines give the submitted file.
constexpr const char *DEMO_NAME = "game.dwd";

// Standard input, up to one byte past the largest demo.
Bytes read_input()
{
    Bytes bytes = {};
    unsigned char piece[1 << 16];
    std::size_t got;
    while (bytes.size <= DEMO_MAX_BYTES && (got = std::fread(piece, 1, sizeof piece, stdin)) > 0)
        put_bytes(&bytes, piece, static_cast<std::int32_t>(got));
    return bytes;
}

int print_folder_set(const char *dir)
{
    MazeSet set;
    if (!load_map_set(dir, set.cells))
        return 1;
    char link[LINK_ROOM];
    make_link(&set, link);
    std::printf("%s\n", link);
    return 0;
}

// The outcome's SET field: whether the demo's levels played the set of
// link, or '-' for no link.
char set_played(const char *link, const Bytes &bytes)
{
    MazeSet set;
    if (!link)
        return '-';
    if (read_link(link, static_cast<std::int32_t>(std::strlen(link)), &set).error != LINK_OK)
        return '0';
    return demo_plays_mazes(bytes.data, bytes.size, set.cells, SET_MAZES) ? '1' : '0';
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--set-of") == 0)
        return print_folder_set(argv[2]);
    const bool named = argc == 3 && std::strcmp(argv[1], "--set") == 0;
    if (argc != 1 && !named) {
        std::fprintf(stderr, "usage: dotwick_board_replay [--set LINK] < DEMO, or dotwick_board_replay --set-of DIR\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines in order with stderr's
    Bytes bytes = read_input();
    DemoSummary summary = {};
    if (bytes.size > DEMO_MAX_BYTES || check_demo(bytes.data, bytes.size, &summary) != DEMO_SOUND) {
        if (bytes.size > DEMO_MAX_BYTES)
            std::fprintf(stderr, "Demo %s: %s\n", DEMO_NAME, demo_fault_text(DEMO_TOO_LARGE));
        else
            load_demo_bytes(DEMO_NAME, bytes.data, bytes.size, 1);  // names the fault
        std::printf("outcome refused\n");
        delete_bytes(&bytes);
        return 0;
    }
    const char played = set_played(named ? argv[2] : nullptr, bytes);
    // As main plays a demo: its recorded settings (the pace) taken first.
    char program[] = "dotwick_board_replay";
    char *no_args[] = {program, nullptr};
    Options options;
    parse_options(&options, 1, no_args);
    load_demo_bytes(DEMO_NAME, bytes.data, bytes.size, 1);
    take_demo_settings(&options);
    set_pace(options.pace);
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    play_demo_game(game);
    const DemoOutcome outcome = demo_outcome();
    std::printf("outcome %d %d %d %d %d %c %d %d %d %d %d %d\n", static_cast<int>(outcome.status),
                static_cast<int>(outcome.frames), static_cast<int>(outcome.score), static_cast<int>(outcome.level),
                static_cast<int>(game->game_over), played, static_cast<int>(summary.format),
                static_cast<int>(summary.seeded), static_cast<int>(summary.seed), static_cast<int>(summary.pace),
                static_cast<int>(summary.closed), static_cast<int>(summary.game_changes));
    delete_game(game);
    reset_demo();
    delete_bytes(&bytes);
    return 0;
}
