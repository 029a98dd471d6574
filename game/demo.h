// Demos: a recorded game (its maps, actions, random draws and a check of
// every picture) written to a file, and played back from one, frame-exact
// on every platform. No display: the game's loops call in at each level
// start, each poll, each draw and each frame's end.
#pragma once

#include <cstdint>
#include <string>

#include "game/maze.h"

struct Game;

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
};

// The format this program writes and the newest it plays.
constexpr std::int32_t DEMO_FORMAT = 1;
// The largest demo file read: some days of play.
constexpr std::int32_t DEMO_MAX_BYTES = 64 << 20;

// What a sound demo holds, as its reader found it.
struct DemoSummary {
    std::int32_t format;
    std::int32_t major, minor;  // the recording program's version
    std::string program;        // the recording program's name
    std::int32_t levels;        // map records
    std::int32_t frames;
    std::int32_t score;  // the final score
};

// Checks size bytes as a whole demo file, filling summary when it is sound.
DemoFault check_demo(const unsigned char *bytes, std::int32_t size, DemoSummary *summary);

// The reason a fault gives on its line: "not a demo file", ...
const char *demo_fault_text(DemoFault fault);

// The 32-bit check of a cols x rows-cell picture (one byte a pixel).
std::uint32_t picture_hash(const Game *game, unsigned char *const *picture);

// Starts writing every game event to path (null: kept in memory only), from
// the next level start on; a file that cannot be made prints one line on
// stderr and nothing is recorded.
void start_recording(const char *path);

// Reads the whole file at path and checks it; then the next game plays it
// back (timed: with no sleeps, the pictures held back). A bad file prints
// "Demo FILE: reason" on stderr and returns false; nothing is played.
bool load_demo(const char *path, int timed);

// Plays the demo loaded from bytes (the tests' and the page's way in).
bool load_demo_bytes(const char *name, const unsigned char *bytes, std::int32_t size, int timed);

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

// Sleeps ms through gfx_delay, but not at all while a demo is timed.
void pace_sleep(int ms);

// Ends a frame: notes its picture when recording; when playing, checks it,
// and a picture out of step prints its line and ends the game.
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
