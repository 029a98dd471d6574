// The verifier: each submitted game replayed by the worker program
// (dotwick_board_replay) in a process of its own, bounded in CPU time,
// memory and wall-clock time, at most so many at once. Only the replay's
// own figures come back; a worker that fails refuses its game alone.
#pragma once

#include <cstdint>
#include <string>

// What the replay of one game found.
struct Replay {
    std::int32_t sound;  // 1: the worker ran to its outcome and the file was a sound demo
    std::int32_t exact;  // every picture matched and the recording closed where the replay did
    std::int32_t ended;  // the game ended (game over), not quit or cut off
    std::int32_t frames;
    std::int32_t score;
    std::int32_t level;  // reached, from 1
    std::int32_t format;
    std::int32_t seeded;  // 1 when the recording's draws were dealt from seed
    std::int32_t seed;
    std::int32_t pace;          // the recorded pace in percent
    std::int32_t closed;        // 1 when the recording has its closing record
    std::int32_t game_changes;  // frames holding the next-level or extra-life key
    std::int32_t set_played;    // 1: every level played the named set's map for it
    std::string reason;         // the player's own line when the replay refused, or the worker's failure
};

// Sets the worker program the verifier runs.
void set_replay_worker(const std::string &path);

// Replays size bytes of a demo in a bounded worker, checking that its
// levels played the maze set of link (its "maze=..." form), and fills *replay.
void replay_game(const unsigned char *bytes, std::int32_t size, const std::string &link, Replay *replay);

// The "maze=..." form of the three maps in the folder dir, as the worker
// reads them (the bundled set); empty when they cannot be read whole.
std::string folder_set_link(const std::string &dir);
