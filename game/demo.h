// Demos: a recorded game (its maps, actions, random draws and a check of
// every picture) written to a file, and played back from one, frame-exact
// on every platform. No display: the game's loops call in at each level
// start, each poll, each draw and each frame's end.
#pragma once

#include <cstdint>
#include <string>

#include "game/maze.h"

struct Game;
struct Options;

// A run of bytes that grows, in one block from xmalloc (null while none).
struct Bytes {
    unsigned char *data;
    std::int32_t size;
    std::int32_t capacity;
};

// Appends n bytes from from, growing the block as needed.
void put_bytes(Bytes *bytes, const void *from, std::int32_t n);

// Gives the block back; the run is then empty.
void delete_bytes(Bytes *bytes);

// What the reader found wrong with a demo file.
enum DemoFault : std::int32_t {
    DEMO_SOUND = 0,
    DEMO_UNREADABLE,     // missing, unreadable, or no regular file (a directory, a FIFO)
    DEMO_TOO_LARGE,      // more than DEMO_MAX_BYTES
    DEMO_NOT_A_DEMO,     // no demo header
    DEMO_NEWER_FORMAT,   // a format this program does not know yet
    DEMO_CUT_SHORT,      // ends before its closing record
    DEMO_MAP_TOO_LONG,   // a map record longer than the playfield
    DEMO_BAD_MAP,        // a map record that no read of a map makes
    DEMO_BAD_FRAME,      // a frame record that cannot be
    DEMO_BAD_CLOSING,    // a closing record that does not match the frames, or bytes after it
    DEMO_BAD_HEADER,     // a header whose settings or seed cannot be
    DEMO_BAD_SETTINGS,   // a play setting this program does not have
};

// The format this program writes and the newest it plays (1 is played too).
constexpr std::int32_t DEMO_FORMAT = 2;
// The largest demo file read: some days of play.
constexpr std::int32_t DEMO_MAX_BYTES = 64 << 20;

// What a sound demo holds, as its reader found it. A file with no closing
// record (a recording cut by a crash) is sound up to its last whole frame.
struct DemoSummary {
    std::int32_t format;
    std::int32_t major, minor;  // the recording program's version
    std::string program;        // the recording program's name
    std::int32_t levels;        // map records
    std::int32_t frames;        // whole frames
    std::int32_t score;         // the closing record's score; 0 when not closed
    std::int32_t seeded, seed;  // 1 and the seed when the draws were dealt
    std::int32_t pace;          // the recorded pace in percent (100 for format 1)
    std::string play_settings;  // the settings lines of the options that change play
    std::int32_t closed;        // 1 when the closing record is there
    std::int32_t game_changes;  // frames holding the next-level or extra-life action
    std::int32_t level;         // the last level reached, from 1 (its last whole frame's when not closed)
};

// How the last playback ended: status 0 played exactly (to its end or, for a
// file cut short, to its last whole frame) or stopped, 1 out of step; the
// frames played, the level (from 1) and the game's score at the end.
struct DemoOutcome {
    std::int32_t status;
    std::int32_t frames;
    std::int32_t level;
    std::int32_t score;
};
DemoOutcome demo_outcome();

// Checks size bytes as a whole demo file, filling summary when it is sound.
DemoFault check_demo(const unsigned char *bytes, std::int32_t size, DemoSummary *summary);

// True when every level record of the sound demo in bytes holds the whole
// map its level plays of mazes, count mazes of PLAYFIELD_COLS x
// PLAYFIELD_ROWS map characters each, maze after maze (level L plays maze
// L mod count, as the game cycles its map files).
bool demo_plays_mazes(const unsigned char *bytes, std::int32_t size, const char *mazes, std::int32_t count);

// The reason a fault gives on its line: "not a demo file", ...
const char *demo_fault_text(DemoFault fault);

// The 32-bit check of a cols x rows-cell picture (one byte a pixel).
std::uint32_t picture_hash(const Game *game, unsigned char *const *picture);

// Deals the ghosts' draws of every following game from the portable
// generator seeded with seed (seeded 0: the platform's rand(), as always).
void deal_seed(std::int32_t seeded, std::int32_t seed);

// Deals the draws of the game about to start: from the seed the platform
// deals it (gfx_dealt_seed: the page a board serves), or else as
// deal_seed(seeded, seed) does.
void deal_game_seed(std::int32_t seeded, std::int32_t seed);

// Starts writing every game event to path (null: kept in memory only), from
// the next level start on, play_settings (play_settings_text's lines) and
// the dealt seed in the header; the file is written at least once a second,
// so a crash loses the last second at most. A file that cannot be made
// prints one line on stderr and nothing is recorded.
void start_recording(const char *path, const std::string &play_settings);

// Reads the whole file at path and checks it; then the next game plays it
// back (timed: with no sleeps, the pictures held back). A bad file prints
// "Demo FILE: reason" on stderr and returns false; nothing is played.
bool load_demo(const char *path, int timed);

// Plays the demo loaded from bytes (the tests' and the page's way in).
bool load_demo_bytes(const char *name, const unsigned char *bytes, std::int32_t size, int timed);

// Takes the loaded demo's play settings into options (the recorded pace
// unless options name a pace of their own below the full one), and their
// --speed for the playback's sleeps.
void take_demo_settings(Options *options);

// Starts a game's draws: a seeded demo's or a dealt seed's generator seeded.
void start_demo_game();

// True while a loaded demo plays.
bool demo_playing();

// True while a demo is timed: no sleeps, and only the last picture sent.
bool demo_timed();

// Reads the level's map: from the demo when one plays, from path otherwise
// (noted when recording). Returns how the read ended.
MapEnd load_level_map(Game *game, const char *path, KeepReading keep_reading);

// The action of this frame: read_action's, noted when recording; the demo's
// when one plays, but for a quit, which read_action's keys still ask for.
int frame_action();

// The random draw the ghosts take: random_draw's, noted when recording; the
// demo's when one plays.
int ghost_draw();

// Sleeps ms through gfx_delay, but not at all while a demo is timed, and
// divided by the watching speed while one plays.
void pace_sleep(int ms);

// Ends a frame: notes its picture when recording; when playing, checks it,
// and a picture out of step prints its line and ends the game, as does the
// end of a file cut short.
void end_frame(Game *game);

// Ends the recording or the playback with the game: the closing record
// written, or the playback's line printed.
void end_demo_game(Game *game);

// The exit status of a playback: 0 played exactly or stopped by the
// player, 1 out of step; 0 when no demo played.
int demo_status();

// The frames the recording or playback has reached, 0 when none.
std::int32_t demo_frame_number();

// The bytes of the last recording, kept until reset_demo (for tests).
const Bytes &recorded_bytes();

// Forgets any recording or playback and gives back their blocks.
void reset_demo();
