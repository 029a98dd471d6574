// dotwick_board_replay: the board's verifier worker. It replays the demo
// on its standard input with the game's own code over the null layer, as
// --timedemo does, and ends with one line for the board:
//   outcome STATUS FRAMES SCORE LEVEL OVER MAZE FORMAT
// (STATUS 0 played exactly, 1 out of step; OVER 1 when the game ended;
// MAZE the hash of the first maze as the game read it), or "outcome
// refused" when the file is no sound demo. Every line the player prints
// ("Demo game.dwd: ...") comes before it. The board bounds its CPU time and
// memory; it trusts nothing it reads.
//   dotwick_board_replay --maze-hash DIR   prints the hash of DIR/map00.txt
#include <cstdio>
#include <cstring>

#include "board/maze_hash.h"
#include "game/demo.h"
#include "game/game.h"
#include "game/maze.h"
#include "game/options.h"
#include "game/play.h"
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

// The hash of the demo's first maze, as the game reads it from the demo.
std::uint32_t first_maze_hash(const Bytes &bytes)
{
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    load_demo_bytes(DEMO_NAME, bytes.data, bytes.size, 1);
    load_level_map(game, "", nullptr);
    const std::uint32_t hash = maze_hash(game);
    quit = 0;
    reset_demo();
    delete_game(game);
    return hash;
}

int print_maze_hash(const char *dir)
{
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    const std::string path = std::string(dir) + "/" + MAP_FILE_NAMES[0];
    const MapEnd end = load_map(game, path.c_str());
    std::printf("%08x\n", maze_hash(game));
    delete_game(game);
    return end == MAP_WHOLE ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--maze-hash") == 0)
        return print_maze_hash(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: dotwick_board_replay < DEMO, or dotwick_board_replay --maze-hash DIR\n");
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
    const std::uint32_t maze = first_maze_hash(bytes);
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
    std::printf("outcome %d %d %d %d %d %08x %d %d %d %d %d %d\n", static_cast<int>(outcome.status),
                static_cast<int>(outcome.frames), static_cast<int>(outcome.score), static_cast<int>(outcome.level),
                static_cast<int>(game->game_over), maze, static_cast<int>(summary.format),
                static_cast<int>(summary.seeded), static_cast<int>(summary.seed), static_cast<int>(summary.pace),
                static_cast<int>(summary.closed), static_cast<int>(summary.game_changes));
    delete_game(game);
    reset_demo();
    delete_bytes(&bytes);
    return 0;
}
