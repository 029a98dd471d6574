// Demos: the file's records, the recorder and the player.
//
// The file: the header ("DOTWDEMO", then varints of the format, the major
// and minor version and the length of the recording program's name, then
// the name; from format 2 on, then the length of the play settings and
// their text, play_settings_text's "name = value\n" lines, then the seed's
// flag, 1 when the draws were dealt, and the seed, 0 when not), then
// records, each led by a tag byte:
//   a level start (TAG_LEVEL): the level (0 for the first, then one more
//     each), how the map read ended, the count of map characters read,
//     then those characters;
//   a frame (tag below FRAME_TAGS): tag % 10 is the action's index in
//     ACTIONS, tag / 10 the count of random draws (DRAWS_FOLLOW: a varint
//     count follows), then the draws as varints, then the frame's check in
//     4 bytes, least significant first. The check is the picture's; in a
//     seeded file it is the picture's xor the frame's draws folded as
//     FNV-1a folds words (from 2166136261, each draw: xor, times 16777619),
//     and the count is 0: the draws come from the generator (game/random.h);
//   the closing record (TAG_CLOSING): the frames and the final score, and
//     nothing after it.
// A quit action ends the game, so only the closing record follows its frame.
// The recorder writes what it holds at each level start, at the end and at
// least once a second; a file that ends before its closing record (a crash)
// plays up to its last whole frame.
// Varints are unsigned LEB128 of at most 5 bytes, never above INT32_MAX.
#include "game/demo.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/options.h"
#include "game/random.h"
#include "util/memory.h"
#include "util/text.h"
#include "gfx/input.h"
#include "gfx/system.h"
#include "gfx/games.h"

namespace {

constexpr char MAGIC[] = "DOTWDEMO";
constexpr std::int32_t MAGIC_SIZE = 8;
constexpr std::int32_t MAX_NAME = 32;
constexpr std::int32_t MAP_CHARS = PLAYFIELD_COLS * PLAYFIELD_ROWS;
// Longer than the play settings of any program: a length above is a fault.
constexpr std::int32_t MAX_SETTINGS = 4096;
// The recorder writes what it holds when this long has passed since it last wrote.
constexpr std::int32_t WRITE_EVERY_MS = 500;

constexpr int TAG_LEVEL = 0xF0;
constexpr int TAG_CLOSING = 0xF1;
constexpr int ACTION_KINDS = 10;
constexpr int DRAWS_FOLLOW = 15;
constexpr int FRAME_TAGS = ACTION_KINDS * (DRAWS_FOLLOW + 1);
// More draws than any frame takes (a few per ghost): a count above is a fault.
constexpr std::int32_t MAX_FRAME_DRAWS = 1 << 16;

// The actions a frame record can hold, by index.
constexpr int ACTIONS[ACTION_KINDS] = {
    ACTION_NONE, ACTION_LEFT,     ACTION_RIGHT,      ACTION_UP,         ACTION_DOWN,
    ACTION_QUIT, ACTION_END_GAME, ACTION_NEXT_LEVEL, ACTION_EXTRA_LIFE, ACTION_PAD_BUTTON,
};

// The index of an action in ACTIONS; NONE's for a code the game ignores.
int action_index(int action)
{
    for (int i = 0; i < ACTION_KINDS; ++i)
        if (ACTIONS[i] == action)
            return i;
    return 0;
}

// A cursor over bytes in memory.
struct Reader {
    const unsigned char *bytes;
    std::int32_t size;
    std::int32_t at;
};

enum Got : std::int32_t {
    GOT = 0,
    GOT_END = 1,  // the bytes ended first
    GOT_BAD = 2,  // an overlong or too large varint
};

Got read_byte(Reader *r, int *byte)
{
    if (r->at >= r->size)
        return GOT_END;
    *byte = r->bytes[r->at++];
    return GOT;
}

Got read_varint(Reader *r, std::int32_t *value)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        int byte;
        if (read_byte(r, &byte) != GOT)
            return GOT_END;
        v |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) {
            if (v > 0x7FFFFFFFu || (i == 4 && byte > 0x07))
                return GOT_BAD;
            *value = static_cast<std::int32_t>(v);
            return GOT;
        }
    }
    return GOT_BAD;
}

Got read_u32(Reader *r, std::uint32_t *value)
{
    if (r->size - r->at < 4)
        return GOT_END;
    const unsigned char *b = r->bytes + r->at;
    *value = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    r->at += 4;
    return GOT;
}

// The fault a read makes: none, a cut file, or the given fault.
DemoFault fault_of(Got got, DemoFault bad)
{
    return got == GOT ? DEMO_SOUND : got == GOT_END ? DEMO_CUT_SHORT : bad;
}

void put_byte(Bytes *out, int byte)
{
    const unsigned char b = static_cast<unsigned char>(byte);
    put_bytes(out, &b, 1);
}

void put_varint(Bytes *out, std::int32_t value)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    while (v >= 0x80) {
        put_byte(out, static_cast<int>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    put_byte(out, static_cast<int>(v));
}

void put_u32(Bytes *out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        put_byte(out, static_cast<int>((v >> (8 * i)) & 0xFF));
}

// A level start record as read.
struct LevelRecord {
    std::int32_t level;
    std::int32_t end;  // MapEnd
    std::int32_t size;
    const unsigned char *chars;
};

// Reads a level start record after its tag.
DemoFault read_level(Reader *r, LevelRecord *level)
{
    Got got;
    if ((got = read_varint(r, &level->level)) != GOT || (got = read_varint(r, &level->end)) != GOT ||
        (got = read_varint(r, &level->size)) != GOT)
        return fault_of(got, DEMO_BAD_MAP);
    if (level->size > MAP_CHARS)
        return DEMO_MAP_TOO_LONG;
    const bool fits = level->end == MAP_WHOLE ? level->size == MAP_CHARS
                      : level->end == MAP_MISSING ? level->size == 0
                      : level->end == MAP_CUT_SHORT || level->end == MAP_STOPPED ? level->size < MAP_CHARS
                                                                                 : false;
    if (!fits)
        return DEMO_BAD_MAP;
    if (r->size - r->at < level->size)
        return DEMO_CUT_SHORT;
    level->chars = r->bytes + r->at;
    for (std::int32_t i = 0; i < level->size; ++i)
        if (map_char_code(level->chars[i]) < 0)
            return DEMO_BAD_MAP;
    r->at += level->size;
    return DEMO_SOUND;
}

// A frame record as read; its draws stay in the bytes, from draws_at.
struct FrameRecord {
    std::int32_t action;
    std::int32_t draws;
    std::int32_t draws_at;
    std::uint32_t hash;
};

// Reads a frame record from its tag on; a seeded file's hold no draws.
DemoFault read_frame(Reader *r, int tag, std::int32_t seeded, FrameRecord *frame)
{
    if (tag >= FRAME_TAGS || (seeded && tag >= ACTION_KINDS))
        return DEMO_BAD_FRAME;
    frame->action = ACTIONS[tag % ACTION_KINDS];
    frame->draws = tag / ACTION_KINDS;
    Got got;
    if (frame->draws == DRAWS_FOLLOW && (got = read_varint(r, &frame->draws)) != GOT)
        return fault_of(got, DEMO_BAD_FRAME);
    if (frame->draws > MAX_FRAME_DRAWS)
        return DEMO_BAD_FRAME;
    frame->draws_at = r->at;
    for (std::int32_t i = 0; i < frame->draws; ++i) {
        std::int32_t draw;
        if ((got = read_varint(r, &draw)) != GOT)
            return fault_of(got, DEMO_BAD_FRAME);
    }
    return fault_of(read_u32(r, &frame->hash), DEMO_BAD_FRAME);
}

// The recorded pace of play settings text; false when the text cannot be taken.
bool recorded_pace(const std::string &settings, std::int32_t *pace)
{
    Options options = {};
    options.pace = PACE_FULL;
    std::string fault;
    const bool taken = read_play_settings(&options, settings, &fault);
    *pace = options.pace;
    return taken;
}

// Reads format 2's part of the header: the play settings and the seed.
DemoFault read_play_header(Reader *r, DemoSummary *summary)
{
    std::int32_t size = 0;
    Got got;
    if ((got = read_varint(r, &size)) != GOT)
        return fault_of(got, DEMO_BAD_HEADER);
    if (size > MAX_SETTINGS)
        return DEMO_BAD_HEADER;
    if (r->size - r->at < size)
        return DEMO_CUT_SHORT;
    for (std::int32_t i = 0; i < size; ++i) {
        const unsigned char c = r->bytes[r->at + i];
        if ((c < ' ' && c != '\n') || c > '~')
            return DEMO_BAD_HEADER;
    }
    summary->play_settings.assign(reinterpret_cast<const char *>(r->bytes + r->at), static_cast<std::size_t>(size));
    r->at += size;
    if ((got = read_varint(r, &summary->seeded)) != GOT || (got = read_varint(r, &summary->seed)) != GOT)
        return fault_of(got, DEMO_BAD_HEADER);
    if (summary->seeded > 1 || (!summary->seeded && summary->seed != 0))
        return DEMO_BAD_HEADER;
    return recorded_pace(summary->play_settings, &summary->pace) ? DEMO_SOUND : DEMO_BAD_SETTINGS;
}

// Reads the header into summary.
DemoFault read_header(Reader *r, DemoSummary *summary)
{
    if (r->size == 0)
        return DEMO_NOT_A_DEMO;
    const std::int32_t have = r->size < MAGIC_SIZE ? r->size : MAGIC_SIZE;
    if (std::memcmp(r->bytes, MAGIC, static_cast<std::size_t>(have)) != 0)
        return DEMO_NOT_A_DEMO;
    if (have < MAGIC_SIZE)
        return DEMO_CUT_SHORT;
    r->at = MAGIC_SIZE;
    std::int32_t name_size = 0;
    Got got;
    if ((got = read_varint(r, &summary->format)) != GOT)
        return fault_of(got, DEMO_NOT_A_DEMO);
    if (summary->format == 0)
        return DEMO_NOT_A_DEMO;
    if (summary->format > DEMO_FORMAT)
        return DEMO_NEWER_FORMAT;
    if ((got = read_varint(r, &summary->major)) != GOT || (got = read_varint(r, &summary->minor)) != GOT ||
        (got = read_varint(r, &name_size)) != GOT)
        return fault_of(got, DEMO_NOT_A_DEMO);
    if (name_size > MAX_NAME)
        return DEMO_NOT_A_DEMO;
    if (r->size - r->at < name_size)
        return DEMO_CUT_SHORT;
    summary->program.assign(reinterpret_cast<const char *>(r->bytes + r->at), static_cast<std::size_t>(name_size));
    r->at += name_size;
    summary->pace = PACE_FULL;
    return summary->format >= 2 ? read_play_header(r, summary) : DEMO_SOUND;
}

// The closing record after its tag: it must match the frames and end the bytes.
DemoFault read_closing(Reader *r, DemoSummary *summary)
{
    std::int32_t closing_frames, score;
    Got got;
    if ((got = read_varint(r, &closing_frames)) != GOT || (got = read_varint(r, &score)) != GOT)
        return fault_of(got, DEMO_BAD_CLOSING);
    if (closing_frames != summary->frames || r->at != r->size)
        return DEMO_BAD_CLOSING;
    summary->score = score;
    summary->closed = 1;
    return DEMO_SOUND;
}

// Reads the records after the header into summary, to the closing record or
// to the end of a file cut short; *played is where the bytes played end: the
// closing record's end, or the last whole frame's.
DemoFault read_records(Reader *r, DemoSummary *summary, std::int32_t *played)
{
    std::int32_t level = 0;     // the last level record's, from 1
    bool quit_ended = false;    // the last frame held a quit
    summary->level = 1;
    *played = r->at;
    for (;;) {
        int tag;
        if (read_byte(r, &tag) != GOT)
            return DEMO_SOUND;  // cut between records
        if (quit_ended && tag != TAG_CLOSING)
            return DEMO_BAD_FRAME;  // a quit with frames after it
        DemoFault fault;
        FrameRecord frame = {};
        if (tag == TAG_CLOSING) {
            fault = read_closing(r, summary);
            if (fault == DEMO_SOUND) {
                summary->level = level > 0 ? level : 1;
                *played = r->at;
            }
        } else if (tag == TAG_LEVEL) {
            LevelRecord record;
            fault = read_level(r, &record);
            if (fault == DEMO_SOUND && record.level != summary->levels)
                fault = DEMO_BAD_MAP;  // a game's levels come one after another from 0
            ++summary->levels;
            level = summary->levels;
        } else {
            fault = level > 0 ? read_frame(r, tag, summary->seeded, &frame) : DEMO_BAD_FRAME;
        }
        if (fault == DEMO_CUT_SHORT)
            return DEMO_SOUND;  // cut inside a record: played up to the last whole frame
        if (fault != DEMO_SOUND || tag == TAG_CLOSING)
            return fault;
        if (tag == TAG_LEVEL)
            continue;
        if (++summary->frames == INT32_MAX)
            return DEMO_BAD_FRAME;
        quit_ended = frame.action == ACTION_QUIT;
        summary->game_changes += frame.action == ACTION_NEXT_LEVEL || frame.action == ACTION_EXTRA_LIFE;
        summary->level = level;
        *played = r->at;
    }
}

// Checks a whole demo file; summary and *played filled when it is sound.
DemoFault check_file(const unsigned char *bytes, std::int32_t size, DemoSummary *summary, std::int32_t *played)
{
    Reader r = {bytes, size, 0};
    *summary = DemoSummary{};
    const DemoFault fault = read_header(&r, summary);
    return fault == DEMO_SOUND ? read_records(&r, summary, played) : fault;
}

// Where the demo stands; the recorder's and the player's state in one.
enum Mode : std::int32_t {
    MODE_OFF,
    MODE_RECORDING,
    MODE_PLAYING,
};

struct DemoState {
    Mode mode;
    std::string name;   // the file, as its lines name it
    Bytes bytes;        // recorded so far, or the demo played
    // Recording
    std::FILE *file;
    std::int32_t written;  // bytes of bytes already in the file
    std::chrono::steady_clock::time_point written_at;
    Bytes draws;          // this frame's draws, encoded
    std::int32_t draw_count;
    std::int32_t action;
    // Playing
    DemoSummary summary;  // the demo's header and what its reader found
    std::int32_t played;  // where its bytes played end
    bool cut;             // its last whole frame was played
    std::int32_t speed;   // --speed: its sleeps divided by this
    DemoOutcome outcome;
    Reader reader;
    FrameRecord frame;  // the frame in play
    Reader draws_left;
    std::int32_t draws_taken;
    std::int32_t spare_draw;  // what a draw beyond the frame's gives
    bool out_of_step;
    bool stopped;  // a quit key, the close button or a signal
    int timed;
    int status;
    std::chrono::steady_clock::time_point started;
    // Both
    std::int32_t frames;
    std::int32_t level;
    bool seeded;             // the draws come from the generator
    SeededDraws generator;
    std::uint32_t draws_fold;  // this frame's draws, folded into a seeded frame's check
};

DemoState state = {};

// The seed --seed dealt every game, when seeded.
struct Dealt {
    std::int32_t seeded;
    std::int32_t seed;
};
Dealt dealt = {};

constexpr std::uint32_t FOLD_START = 2166136261u;
constexpr std::uint32_t FOLD_PRIME = 16777619u;

// A frame's check: its picture's, and in a seeded game its draws' too.
std::uint32_t frame_check(Game *game)
{
    const std::uint32_t picture = picture_hash(game, game->shown);
    return state.seeded ? picture ^ state.draws_fold : picture;
}

// The recording's unwritten bytes to the file, flushed; a failure ends the
// recording with one line.
void write_out()
{
    if (!state.file)
        return;
    const std::size_t size = static_cast<std::size_t>(state.bytes.size - state.written);
    const bool ok = std::fwrite(state.bytes.data + state.written, 1, size, state.file) == size &&
                    std::fflush(state.file) == 0;
    state.written = state.bytes.size;
    state.written_at = std::chrono::steady_clock::now();
    if (ok)
        return;
    say(SAY_ERROR, "Demo {}: could not be written; the game goes on unrecorded\n", {state.name});
    std::fclose(state.file);
    state.file = nullptr;
    state.mode = MODE_OFF;
}

void put_header(Bytes *out, const std::string &play_settings)
{
    put_bytes(out, MAGIC, MAGIC_SIZE);
    put_varint(out, DEMO_FORMAT);
    put_varint(out, DOTWICK_VERSION_MAJOR);
    put_varint(out, DOTWICK_VERSION_MINOR);
    const std::string name = program_name();
    put_varint(out, static_cast<std::int32_t>(name.size()));
    put_bytes(out, name.data(), static_cast<std::int32_t>(name.size()));
    put_varint(out, static_cast<std::int32_t>(play_settings.size()));
    put_bytes(out, play_settings.data(), static_cast<std::int32_t>(play_settings.size()));
    put_varint(out, dealt.seeded);
    put_varint(out, dealt.seeded ? dealt.seed : 0);
}

// Playback goes out of step at the frame in play (or the next one): one
// line, status 1, and the game ends.
void go_out_of_step()
{
    if (state.out_of_step)
        return;
    state.out_of_step = true;
    state.status = 1;
    const std::int32_t frame = state.frames > 0 ? state.frames : 1;
    say(SAY_ERROR, "Demo {}: out of step at frame {} (level {})\n",
        {state.name, std::to_string(frame), std::to_string(state.level + 1)});
    quit = 1;
}

// Takes the next record's tag, or -1 at the end of the bytes.
int next_tag()
{
    int tag;
    return read_byte(&state.reader, &tag) == GOT ? tag : -1;
}

// True, and the game ended, when a file cut short has had its last whole
// frame played.
bool ends_cut_short()
{
    if (state.summary.closed || state.reader.at < state.played || state.out_of_step)
        return false;
    state.cut = true;
    quit = 1;
    return true;
}

MapEnd play_level_map(Game *game)
{
    if (ends_cut_short())
        return MAP_STOPPED;
    state.level = game->level;
    LevelRecord level;
    if (next_tag() != TAG_LEVEL || read_level(&state.reader, &level) != DEMO_SOUND || level.level != game->level) {
        ++state.frames;
        go_out_of_step();
        return MAP_STOPPED;
    }
    const MapEnd end = static_cast<MapEnd>(level.end);
    if (end == MAP_STOPPED)
        quit = 1;
    else if (end != MAP_MISSING)
        read_map_bytes(game, level.chars, level.size, state.name.c_str());
    return end;
}

MapEnd record_level_map(Game *game, const char *path, KeepReading keep_reading)
{
    MapChars taken = {static_cast<unsigned char *>(xmalloc(game->cols * game->rows)), 0};
    const MapEnd end = load_map(game, path, keep_reading, &taken);
    put_byte(&state.bytes, TAG_LEVEL);
    put_varint(&state.bytes, game->level);
    put_varint(&state.bytes, end);
    put_varint(&state.bytes, taken.count);
    put_bytes(&state.bytes, taken.chars, taken.count);
    xfree(taken.chars);
    write_out();
    return end;
}

void play_frame_action()
{
    ++state.frames;
    state.draws_fold = FOLD_START;
    const int tag = next_tag();
    if (tag < 0 || read_frame(&state.reader, tag, state.summary.seeded, &state.frame) != DEMO_SOUND) {
        state.frame = FrameRecord{};
        go_out_of_step();
    }
    state.draws_left = {state.reader.bytes, state.reader.size, state.frame.draws_at};
    state.draws_taken = 0;
    state.spare_draw = 0;
}

void check_frame(Game *game)
{
    if (state.draws_taken != state.frame.draws || frame_check(game) != state.frame.hash)
        go_out_of_step();
    else
        ends_cut_short();
}

void record_frame(Game *game)
{
    ++state.frames;
    const int count = state.draw_count < DRAWS_FOLLOW ? state.draw_count : DRAWS_FOLLOW;
    put_byte(&state.bytes, count * ACTION_KINDS + action_index(state.action));
    if (count == DRAWS_FOLLOW)
        put_varint(&state.bytes, state.draw_count);
    put_bytes(&state.bytes, state.draws.data, state.draws.size);
    put_u32(&state.bytes, frame_check(game));
    state.draws.size = 0;
    state.draw_count = 0;
    state.draws_fold = FOLD_START;
    state.action = ACTION_NONE;
    if (std::chrono::steady_clock::now() - state.written_at >= std::chrono::milliseconds(WRITE_EVERY_MS))
        write_out();
}

// The playback's outcome as it ends.
void note_outcome(Game *game)
{
    state.outcome = {state.status, state.frames, state.level + 1, game->score};
}

void print_playback_end(Game *game)
{
    if (state.out_of_step)
        return;
    if (state.cut && !state.stopped) {
        std::printf("Demo %s: cut short after %d frames (level %d), score %d\n", state.name.c_str(),
                    static_cast<int>(state.frames), static_cast<int>(state.level + 1), static_cast<int>(game->score));
        return;
    }
    std::int32_t frames = -1, score = -1;
    const bool whole = !state.stopped && next_tag() == TAG_CLOSING && read_varint(&state.reader, &frames) == GOT &&
                       read_varint(&state.reader, &score) == GOT && frames == state.frames && score == game->score;
    // A quit the demo does not hold came from the player: a quit key in
    // play or while paused, the close button or a signal. Every picture so
    // far matched, so the playback stopped; it did not go out of step.
    if (!whole && (state.stopped || quit)) {
        say(SAY_OUT, "Demo {}: stopped at frame {}\n", {state.name, std::to_string(state.frames)});
        return;
    }
    if (!whole) {
        ++state.frames;
        go_out_of_step();
        return;
    }
    if (!state.timed) {
        say(SAY_OUT, "Demo {}: {} frames, score {}, played exactly\n",
            {state.name, std::to_string(frames), std::to_string(score)});
        return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - state.started).count();
    say(SAY_OUT, "Demo {}: {} frames in {} s ({} frames/s)\n",
        {state.name, std::to_string(frames), decimals(seconds, 3), decimals(seconds > 0 ? frames / seconds : 0.0, 0)});
}

// Names a demo that will not be played, and why, as an error notice: the
// display is not open yet.
void refuse(const char *name, DemoFault fault)
{
    say(SAY_ERROR_NOTICE, "Demo {}: {}\n", {name, demo_fault_text(fault)});
}

}  // namespace

DemoFault check_demo(const unsigned char *bytes, std::int32_t size, DemoSummary *summary)
{
    DemoSummary found;
    std::int32_t played;
    const DemoFault fault = check_file(bytes, size, &found, &played);
    if (fault == DEMO_SOUND && summary)
        *summary = found;
    return fault;
}

bool demo_plays_mazes(const unsigned char *bytes, std::int32_t size, const char *mazes, std::int32_t count)
{
    Reader r = {bytes, size, 0};
    DemoSummary summary;
    if (count <= 0 || read_header(&r, &summary) != DEMO_SOUND)
        return false;
    for (;;) {
        int tag;
        if (read_byte(&r, &tag) != GOT || tag == TAG_CLOSING)
            return true;  // the end of the records, or of a file cut short
        FrameRecord frame;
        LevelRecord level;
        if (tag != TAG_LEVEL) {
            if (read_frame(&r, tag, summary.seeded, &frame) != DEMO_SOUND)
                return true;  // a file cut short (a sound file has no other fault)
            continue;
        }
        if (read_level(&r, &level) != DEMO_SOUND)
            return true;
        const char *maze = mazes + static_cast<std::ptrdiff_t>(fold(level.level, count)) * MAP_CHARS;
        if (level.end != MAP_WHOLE || level.size != MAP_CHARS || std::memcmp(level.chars, maze, MAP_CHARS) != 0)
            return false;
    }
}

const char *demo_fault_text(DemoFault fault)
{
    switch (fault) {
    case DEMO_SOUND: return "a sound demo";
    case DEMO_UNREADABLE: return "cannot be read as a file";
    case DEMO_TOO_LARGE: return "too large for a demo";
    case DEMO_NOT_A_DEMO: return "not a demo file";
    case DEMO_NEWER_FORMAT: return "made in a newer demo format";
    case DEMO_CUT_SHORT: return "cut short";
    case DEMO_MAP_TOO_LONG: return "a map record too long";
    case DEMO_BAD_MAP: return "a corrupted map record";
    case DEMO_BAD_FRAME: return "a corrupted frame record";
    case DEMO_BAD_CLOSING: return "a corrupted closing record";
    case DEMO_BAD_HEADER: return "a corrupted header";
    case DEMO_BAD_SETTINGS: return "a play setting this program does not have";
    }
    return "not a demo file";
}

std::uint32_t picture_hash(const Game *game, unsigned char *const *picture)
{
    // FNV-1a's constants over 8 bytes at a time, least significant first.
    constexpr std::uint64_t PRIME = 0x100000001b3ull;
    std::uint64_t h = 0xcbf29ce484222325ull;
    const std::int32_t width = game->cols * CELL_SIZE;
    for (std::int32_t y = 0; y < game->rows * CELL_SIZE; ++y) {
        const unsigned char *row = picture[y];
        std::int32_t x = 0;
        for (; x + 8 <= width; x += 8) {
            std::uint64_t w;
            std::memcpy(&w, row + x, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            w = __builtin_bswap64(w);  // the same check on every machine
#endif
            h = (h ^ w) * PRIME;
        }
        for (; x < width; ++x)
            h = (h ^ row[x]) * PRIME;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void deal_seed(std::int32_t seeded, std::int32_t seed) { dealt = {seeded ? 1 : 0, seeded ? seed : 0}; }

void deal_game_seed(std::int32_t seeded, std::int32_t seed)
{
    std::int32_t given = 0;
    if (gfx_dealt_seed(&given) && given >= 0)
        deal_seed(1, given);
    else
        deal_seed(seeded, seed);
}

void start_recording(const char *path, const std::string &play_settings)
{
    reset_demo();
    state.name = path ? shown_name(path) : "";
    if (path) {
        state.file = open_file_to_write(path);
        if (!state.file) {
            say(SAY_ERROR, "Demo {}: could not be made; the game goes on unrecorded\n", {state.name});
            return;
        }
    }
    state.mode = MODE_RECORDING;
    state.written_at = std::chrono::steady_clock::now();
    put_header(&state.bytes, play_settings);
}

bool load_demo_bytes(const char *name, const unsigned char *bytes, std::int32_t size, int timed)
{
    reset_demo();
    const DemoFault fault = check_file(bytes, size, &state.summary, &state.played);
    if (fault != DEMO_SOUND) {
        refuse(name, fault);
        return false;
    }
    state.mode = MODE_PLAYING;
    state.name = shown_name(name);
    put_bytes(&state.bytes, bytes, size);
    state.reader = {state.bytes.data, size, 0};
    DemoSummary header;
    read_header(&state.reader, &header);
    state.timed = timed;
    return true;
}

void take_demo_settings(Options *options)
{
    const std::int32_t own_pace = options->pace;
    std::string fault;
    read_play_settings(options, state.summary.play_settings, &fault);  // taken by check_file already
    if (own_pace < PACE_FULL)
        options->pace = own_pace;
    state.speed = options->speed;
}

void start_demo_game()
{
    const bool playing = state.mode == MODE_PLAYING;
    state.seeded = playing ? state.summary.seeded != 0 : dealt.seeded != 0;
    seed_draws(&state.generator, playing ? state.summary.seed : dealt.seed);
    state.draws_fold = FOLD_START;
}

bool load_demo(const char *path, int timed)
{
    std::FILE *file = open_regular_file(path);
    if (!file) {
        refuse(path, DEMO_UNREADABLE);
        return false;
    }
    // Read in pieces up to one byte past the bound, which tells a file too
    // large (or one that never ends) from one that just fits.
    Bytes bytes = {};
    unsigned char piece[1 << 16];
    std::size_t got;
    while (bytes.size <= DEMO_MAX_BYTES && (got = std::fread(piece, 1, sizeof piece, file)) > 0)
        put_bytes(&bytes, piece, static_cast<std::int32_t>(got));
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bool loaded = false;
    if (failed || bytes.size > DEMO_MAX_BYTES)
        refuse(path, failed ? DEMO_UNREADABLE : DEMO_TOO_LARGE);
    else
        loaded = load_demo_bytes(path, bytes.data, bytes.size, timed);
    delete_bytes(&bytes);
    return loaded;
}

bool demo_playing() { return state.mode == MODE_PLAYING; }

bool demo_timed() { return state.mode == MODE_PLAYING && state.timed; }

MapEnd load_level_map(Game *game, const char *path, KeepReading keep_reading)
{
    if (state.mode == MODE_PLAYING) {
        if (state.frames == 0 && !state.out_of_step)
            state.started = std::chrono::steady_clock::now();
        return play_level_map(game);
    }
    if (state.mode == MODE_RECORDING)
        return record_level_map(game, path, keep_reading);
    return load_map(game, path, keep_reading);
}

int frame_action()
{
    const int action = read_action();
    if (state.mode == MODE_RECORDING)
        state.action = action;
    if (state.mode != MODE_PLAYING)
        return action;
    play_frame_action();
    if (action == ACTION_QUIT) {
        state.stopped = true;
        return ACTION_QUIT;
    }
    return state.frame.action;
}

int ghost_draw()
{
    if (state.seeded) {
        const int draw = next_draw(&state.generator);
        state.draws_fold = (state.draws_fold ^ static_cast<std::uint32_t>(draw)) * FOLD_PRIME;
        return draw;
    }
    if (state.mode == MODE_PLAYING) {
        std::int32_t draw;
        if (state.draws_taken < state.frame.draws && read_varint(&state.draws_left, &draw) == GOT) {
            ++state.draws_taken;
            return draw;
        }
        // Past the frame's draws: out of step at its end; a run of all
        // values keeps any loop that waits for a value going.
        state.draws_taken = state.frame.draws + 1;
        return state.spare_draw++;
    }
    const int draw = random_draw();
    if (state.mode == MODE_RECORDING) {
        put_varint(&state.draws, draw);
        ++state.draw_count;
    }
    return draw;
}

void pace_sleep(int ms)
{
    if (demo_timed())
        return;
    const int speed = demo_playing() ? gfx_watch_speed(state.speed > 1 ? state.speed : 1) : 1;
    gfx_delay(speed > 1 ? (ms + speed / 2) / speed : ms);
}

void end_frame(Game *game)
{
    if (state.mode == MODE_RECORDING)
        record_frame(game);
    else if (state.mode == MODE_PLAYING && !state.stopped)
        check_frame(game);
}

void end_demo_game(Game *game)
{
    if (state.mode == MODE_RECORDING) {
        put_byte(&state.bytes, TAG_CLOSING);
        put_varint(&state.bytes, state.frames);
        put_varint(&state.bytes, game->score);
        write_out();
        gfx_offer_game(state.bytes.data, static_cast<int>(state.bytes.size));
        if (state.file && std::fclose(state.file) != 0)
            say(SAY_ERROR, "Demo {}: could not be written; the game goes on unrecorded\n", {state.name});
        state.file = nullptr;
    } else if (state.mode == MODE_PLAYING) {
        print_playback_end(game);
        note_outcome(game);
    }
    state.mode = MODE_OFF;
}

int demo_status() { return state.status; }

DemoOutcome demo_outcome() { return state.outcome; }

std::int32_t demo_frame_number() { return state.frames; }

const Bytes &recorded_bytes() { return state.bytes; }

void reset_demo()
{
    if (state.file)
        std::fclose(state.file);
    delete_bytes(&state.bytes);
    delete_bytes(&state.draws);
    state = DemoState{};
}

void put_bytes(Bytes *bytes, const void *from, std::int32_t n)
{
    if (n <= 0)
        return;
    if (bytes->size + n > bytes->capacity) {
        // Doubled, so that a run of appends costs a copy a byte at most;
        // past the int32 range is exhausted memory, as xmalloc counts it.
        std::int64_t capacity = bytes->capacity > 0 ? bytes->capacity : 256;
        while (capacity < static_cast<std::int64_t>(bytes->size) + n)
            capacity *= 2;
        if (capacity > INT32_MAX)
            capacity = static_cast<std::int64_t>(bytes->size) + n <= INT32_MAX ? INT32_MAX : -1;
        unsigned char *grown = static_cast<unsigned char *>(xmalloc(static_cast<std::int32_t>(capacity)));
        if (bytes->size > 0)
            std::memcpy(grown, bytes->data, static_cast<std::size_t>(bytes->size));
        if (bytes->data)
            xfree(bytes->data);
        bytes->data = grown;
        bytes->capacity = static_cast<std::int32_t>(capacity);
    }
    std::memcpy(bytes->data + bytes->size, from, static_cast<std::size_t>(n));
    bytes->size += n;
}

void delete_bytes(Bytes *bytes)
{
    if (bytes->data)
        xfree(bytes->data);
    *bytes = Bytes{};
}
