// Demos over the test layer: a recorded game plays back exactly with no map
// file, no steering key and no draw of its own; a changed picture is out of
// step at its frame; bad files are told apart, and a file cut short plays
// to its last whole frame; a seeded game draws nothing from rand, stores its
// seed, and a changed seed is out of step where the first draw changes; the
// recorded pace and the watching speed set the sleeps; the golden demos play
// exactly and cover what each was recorded for; each game is dealt the
// layer's seed as it starts; a demo plays a maze set only when each level
// it played holds that set's map for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/demo.h"
#include "game/game.h"
#include "game/maze.h"
#include "game/options.h"
#include "game/play.h"
#include "gfx/system.h"
#include "game/random.h"
#include "tests/fake_gfx.h"
#include "tests/scripted_random.h"

namespace {

// Draws for a recorded game: a fixed spread of values, enough for any game here.
std::vector<int> spread_draws()
{
    // The fixed seed gives the same draws on each run, so a recording can be repeated. The
    // arithmetic is unsigned and wraps at 32 bits, and the shift drops the lowest bit, which keeps
    // each value within a non-negative int.
    std::vector<int> v;
    std::uint32_t s = 12345;
    for (int i = 0; i < 200000; ++i) {
        s = s * 1103515245u + 12345u;
        v.push_back(static_cast<int>((s >> 1) & 0x7FFFFFFF));
    }
    return v;
}

// What a playback saw of the game, frame by frame.
struct Seen {
    std::int32_t frames = 0;
    std::int32_t lives_lost = 0;
    bool fright = false;
    bool ghost_eaten = false;
    std::int32_t last_level = 0;
    std::vector<std::size_t> frame_ends;  // recorded bytes after each frame
    std::vector<std::int32_t> scores;     // the score after each frame
    std::vector<std::int32_t> levels;     // the level (from 1) of each frame
    std::vector<int> draws;               // scripted draws taken by the end of each frame
};

// The header's size: magic, format, version 1.0, the name's length and the
// name, the play settings' length and text, the seed's flag and the seed.
std::size_t header_size(const std::string &settings, std::int32_t seed)
{
    const std::size_t seed_bytes = seed < 128 ? 1 : seed < 16384 ? 2 : 3;
    return 8 + 3 + 1 + std::string(program_name()).size() + 1 + settings.size() + 1 + seed_bytes;
}

class Demos : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake layer, the demo state, quit and the map folder all live outside the game, so
        // each is set to a known value before the game is made.
        fake::reset();
        reset_demo();
        quit = 0;
        set_map_folder(DOTWICK_DATA_MAPS);
        game_ = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    }
    void TearDown() override
    {
        // The same outside state is put back afterwards; otherwise the next test would inherit a
        // loaded demo, this map folder or a raised quit.
        delete_game(game_);
        reset_demo();
        set_map_folder(nullptr);
        quit = 0;
    }

    // Plays one game as play_game does, looking at the record after each frame.
    Seen play_watched()
    {
        Seen seen;
        reset_game(game_);
        start_demo_game();
        while (!quit && !game_->game_over) {
            start_level(game_);
            reset_actors(game_);
            seen.last_level = game_->level;
            for (std::int32_t frame = 1; !quit && !game_->game_over && !game_->level_done; ++frame) {
                const std::int32_t lives = game_->lives;
                seen.levels.push_back(game_->level + 1);
                play_frame(game_, frame);
                ++seen.frames;
                seen.lives_lost += lives > game_->lives;
                seen.fright |= game_->fright_timer > 0;
                for (const Ghost &g : game_->ghosts)
                    seen.ghost_eaten |= g.state == GHOST_EYES;
                seen.frame_ends.push_back(static_cast<std::size_t>(recorded_bytes().size));
                seen.scores.push_back(game_->score);
                seen.draws.push_back(draws::taken());
            }
        }
        end_demo_game(game_);
        return seen;
    }

    // Records a game on the shipped maps: the arrows in turn, then F12; with
    // draws (scripted) from the platform's generator, or dealt from seed
    // (by_layer: as main deals each game, the layer's dealt seed first).
    std::string record_game(Seen *seen, const std::vector<int> &draws = spread_draws(), std::int32_t seeded = 0,
                            std::int32_t seed = 0, const std::string &settings = "", bool by_layer = false)
    {
        std::vector<int> actions;
        for (int i = 0; i < 240; ++i)
            actions.push_back(ACTION_LEFT + (i / 15) % 4);
        actions[99] = ACTION_NEXT_LEVEL;  // level 2 from frame 100 on
        actions[150] = ACTION_EXTRA_LIFE;
        fake::script_actions(actions);
        fake::hold_action(ACTION_END_GAME);
        draws::script(draws);
        if (by_layer)
            deal_game_seed(seeded, seed);
        else
            deal_seed(seeded, seed);
        start_recording(nullptr, settings);
        *seen = play_watched();
        deal_seed(0, 0);
        const Bytes &bytes = recorded_bytes();
        return std::string(reinterpret_cast<const char *>(bytes.data), static_cast<std::size_t>(bytes.size));
    }

    // Plays bytes back: its stdout and stderr, with the status in *status.
    std::string play_back(const std::string &bytes, int timed, int *status, std::string *err = nullptr)
    {
        quit = 0;
        fake::reset();
        draws::script({});  // a draw of the game's own fails the test
        set_map_folder("/no/such/folder");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(load_demo_bytes("mem", reinterpret_cast<const unsigned char *>(bytes.data()),
                                    static_cast<std::int32_t>(bytes.size()), timed));
        Options options = {};
        options.pace = PACE_FULL;
        options.speed = speed_;
        take_demo_settings(&options);
        set_pace(options.pace);
        play_demo_game(game_);
        set_pace(PACE_FULL);
        const std::string text = testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        if (err)
            *err = errors;
        else
            EXPECT_EQ(errors, "");
        *status = demo_status();
        return text;
    }

    Game *game_ = nullptr;
    std::int32_t speed_ = 1;  // the playback's --speed
};

DemoFault check(const std::string &bytes)
{
    return check_demo(reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<std::int32_t>(bytes.size()),
                      nullptr);
}

TEST_F(Demos, ARecordedGamePlaysBackExactlyWithNoMapKeyOrDrawOfItsOwn)
{
    Seen recorded;
    const std::string bytes = record_game(&recorded);
    ASSERT_GT(recorded.frames, 100);
    DemoSummary summary;
    ASSERT_EQ(check(bytes), DEMO_SOUND);
    check_demo(reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<std::int32_t>(bytes.size()),
               &summary);
    EXPECT_EQ(summary.frames, recorded.frames);
    EXPECT_EQ(summary.score, game_->score);
    EXPECT_EQ(summary.program, program_name());
    EXPECT_EQ(summary.format, 2);
    EXPECT_EQ(summary.closed, 1);
    EXPECT_EQ(summary.seeded, 0);
    EXPECT_EQ(summary.game_changes, 2);
    EXPECT_EQ(summary.level, recorded.levels.back());
    EXPECT_EQ(summary.level, 2);
    const std::int32_t score = game_->score;

    fake::hold_action(ACTION_RIGHT);  // steering keys held during playback change nothing
    int status = -1;
    const std::string out = play_back(bytes, 0, &status);
    EXPECT_EQ(out, "Demo mem: " + std::to_string(recorded.frames) + " frames, score " + std::to_string(score) +
                       ", played exactly\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(game_->score, score);
    const DemoOutcome outcome = demo_outcome();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.frames, recorded.frames);
    EXPECT_EQ(outcome.level, 2);
    EXPECT_EQ(outcome.score, score);
}

TEST_F(Demos, APictureOutOfStepIsNamedByItsFrameAndLevel)
{
    Seen recorded;
    const std::string bytes = record_game(&recorded);
    for (std::int32_t frame : {1, 37, recorded.frames}) {
        std::string changed = bytes;
        changed[recorded.frame_ends[frame - 1] - 1] ^= 0x40;  // the check's last byte
        int status = -1;
        std::string err;
        play_back(changed, 0, &status, &err);
        const std::string level = std::to_string(recorded.levels[frame - 1]);
        EXPECT_EQ(err, "Demo mem: out of step at frame " + std::to_string(frame) + " (level " + level + ")\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(demo_outcome().status, 1);
        EXPECT_EQ(demo_outcome().frames, frame);
        EXPECT_EQ(quit, 1);
        reset_demo();
    }
}

TEST_F(Demos, AQuitKeyInPlayOrWhilePausedStopsAPlaybackWithStatus0)
{
    Seen recorded;
    const std::string bytes = record_game(&recorded);
    // Quit is the third action in both cases. In play it is read in frame 3; with a pause asked
    // for at the second request, it is read while the game stands at frame 2, so that frame is
    // named.
    const struct {
        std::vector<int> actions, pauses;
        int frame;
    } cases[] = {
        {{ACTION_NONE, ACTION_NONE, ACTION_QUIT}, {}, 3},                          // in play
        {{ACTION_NONE, ACTION_NONE, ACTION_QUIT}, {PAUSE_NONE, PAUSE_TOGGLE}, 2},  // paused
    };
    for (const auto &c : cases) {
        reset_demo();
        quit = 0;
        fake::reset();
        fake::script_actions(c.actions);
        fake::script_pause_requests(c.pauses);
        draws::script({});
        testing::internal::CaptureStdout();
        ASSERT_TRUE(load_demo_bytes("mem", reinterpret_cast<const unsigned char *>(bytes.data()),
                                    static_cast<std::int32_t>(bytes.size()), 0));
        play_demo_game(game_);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Demo mem: stopped at frame " + std::to_string(c.frame) + "\n");
        // Stopping by hand is not a failed playback: quit is raised but the status stays 0.
        EXPECT_EQ(demo_status(), 0);
        EXPECT_EQ(quit, 1);
    }
}

TEST_F(Demos, ATimedDemoSleepsNeverAndSendsOnlyTheLastPicture)
{
    Seen recorded;
    const std::string bytes = record_game(&recorded);
    int status = -1;
    const std::string out = play_back(bytes, 1, &status);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text. The time and rate differ from run to run, so only the text around them is
    // compared.
    EXPECT_EQ(out.rfind("Demo mem: " + std::to_string(recorded.frames) + " frames in ", 0), 0u) << out;
    EXPECT_NE(out.find(" frames/s)\n"), std::string::npos) << out;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake::delays(), std::vector<int>{});
    // One picture sent over a black window costs one call for each white pixel. Sending earlier
    // pictures as well would raise the number of calls above this count.
    long white = 0;
    for (int y = 0; y < fake::HEIGHT; ++y)
        for (int x = 0; x < fake::WIDTH; ++x) {
            white += game_->shown[y][x] != 0;
            ASSERT_EQ(fake::pixel(x, y), game_->shown[y][x] != 0) << x << ", " << y;
        }
    EXPECT_EQ(fake::pixel_calls(), white);
}

TEST_F(Demos, AFileThatCannotBeWrittenIsNamedOnceAndTheGameGoesOn)
{
    fake::script_actions({ACTION_LEFT, ACTION_LEFT});
    fake::hold_action(ACTION_END_GAME);
    draws::script(spread_draws());
    testing::internal::CaptureStderr();
    start_recording("/dev/full", "");
    play_game(game_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Demo /dev/full: could not be written; the game goes on unrecorded\n");
    EXPECT_EQ(game_->game_over, 1);
    testing::internal::CaptureStderr();
    start_recording("/no/such/folder/demo.dwd", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Demo /no/such/folder/demo.dwd: could not be made; the game goes on unrecorded\n");
    testing::internal::CaptureStderr();
    start_recording("/no/such/\x1b[2J.dwd", "");  // a name's control characters are shown escaped
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Demo /no/such/\\x1b[2J.dwd: could not be made; the game goes on unrecorded\n");
}

// A varint as the file writes it.
std::string varint(std::uint32_t v)
{
    std::string out;
    for (; v >= 0x80; v >>= 7)
        out += static_cast<char>((v & 0x7F) | 0x80);
    return out + static_cast<char>(v);
}

// A format-2 header with the given play settings and seed fields.
std::string header_with(const std::string &settings, std::uint32_t seeded, std::uint32_t seed)
{
    const std::string name = program_name();
    return std::string("DOTWDEMO\x02\x01\x00", 11) + varint(static_cast<std::uint32_t>(name.size())) + name +
           varint(static_cast<std::uint32_t>(settings.size())) + settings + varint(seeded) + varint(seed);
}

TEST_F(Demos, BadFilesAreToldApart)
{
    Seen recorded;
    const std::string sound = record_game(&recorded);
    const std::size_t header = header_size("", 0);
    ASSERT_EQ(sound.substr(0, header), header_with("", 0, 0));
    const std::string records = sound.substr(header);
    const std::size_t first_frame = header + 5 + 600;  // tag, level 0, whole, varint 600
    ASSERT_EQ(static_cast<unsigned char>(sound[header]), 0xF0u);
    std::string newer = sound, too_long = sound, bad_tag = sound, overlong = sound, bad_map = sound,
                bad_closing = sound, after_closing = sound + "x", no_level = sound, quit_first = sound,
                quit_last = sound;
    newer[8] = 3;
    too_long[header + 3] = static_cast<char>(0xD9);  // 601 characters
    bad_map[header + 5] = 'x';
    std::string level_2_first = sound;
    level_2_first[header + 1] = 1;  // the first level record's level
    bad_tag[first_frame] = static_cast<char>(200);
    overlong.replace(first_frame, 1, std::string(1, static_cast<char>(150)) + "\xff\xff\xff\xff\xff\x01");
    const std::size_t closing = recorded.frame_ends.back();
    ASSERT_EQ(static_cast<unsigned char>(sound[closing]), 0xF1u);
    bad_closing[closing + 1] ^= 1;  // the closing record's count of frames
    no_level.erase(header, first_frame - header);
    // A frame's action index is its tag % 10; 5 is the quit.
    auto quit_at = [&](std::string *bytes, std::size_t tag_at) {
        const int tag = static_cast<unsigned char>((*bytes)[tag_at]);
        (*bytes)[tag_at] = static_cast<char>(tag - tag % 10 + 5);
    };
    quit_at(&quit_first, first_frame);
    const std::size_t last_frame = recorded.frame_ends[recorded.frame_ends.size() - 2];
    quit_at(&quit_last, last_frame);
    // A seeded file's frames hold no draws: the recorded ones are a fault there.
    const std::string seeded_with_draws = header_with("", 1, 7) + records;
    // clang-format off
    const struct {
        const char *what;
        std::string bytes;
        DemoFault fault;
    } cases[] = {
        {"empty",              "",                         DEMO_NOT_A_DEMO},
        {"a map file",         "####\n#..<\n",             DEMO_NOT_A_DEMO},
        {"header cut",         sound.substr(0, 5),         DEMO_CUT_SHORT},
        {"format 0",           std::string("DOTWDEMO\0", 9), DEMO_NOT_A_DEMO},
        {"newer format",       newer,                      DEMO_NEWER_FORMAT},
        {"map too long",       too_long,                   DEMO_MAP_TOO_LONG},
        {"map character",      bad_map,                    DEMO_BAD_MAP},
        {"level 2 first",      level_2_first,              DEMO_BAD_MAP},
        {"frame tag",          bad_tag,                    DEMO_BAD_FRAME},
        {"overlong draw",      overlong,                   DEMO_BAD_FRAME},
        {"frame before level", no_level,                   DEMO_BAD_FRAME},
        {"quit, frames after", quit_first,                 DEMO_BAD_FRAME},
        {"quit, then closing", quit_last,                  DEMO_SOUND},
        {"closing count",      bad_closing,                DEMO_BAD_CLOSING},
        {"after closing",      after_closing,              DEMO_BAD_CLOSING},
        {"seeded, draws",      seeded_with_draws,          DEMO_BAD_FRAME},
        {"seed flag 2",        header_with("", 2, 7) + records,            DEMO_BAD_HEADER},
        {"seed unflagged",     header_with("", 0, 7) + records,            DEMO_BAD_HEADER},
        {"seed too large",     header_with("", 1, 0x80000000u) + records,  DEMO_BAD_HEADER},
        {"settings control",   header_with("pace = 50\r\n", 0, 0) + records, DEMO_BAD_HEADER},
        {"settings too long",  header_with(std::string(4097, '#'), 0, 0) + records, DEMO_BAD_HEADER},
        {"unknown setting",    header_with("lives = 5\n", 0, 0) + records, DEMO_BAD_SETTINGS},
        {"pace out of range",  header_with("pace = 7\n", 0, 0) + records,  DEMO_BAD_SETTINGS},
        {"pace 50",            header_with("pace = 50\n", 0, 0) + records, DEMO_SOUND},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(check(c.bytes), c.fault) << c.what;
    // Cut inside the header: refused. Cut anywhere after it: sound, not
    // closed, holding the frames that are whole.
    for (std::size_t cut = 1; cut < sound.size(); ++cut) {
        DemoSummary summary;
        const DemoFault fault =
            check_demo(reinterpret_cast<const unsigned char *>(sound.data()), static_cast<std::int32_t>(cut), &summary);
        if (cut < header) {
            ASSERT_EQ(fault, DEMO_CUT_SHORT) << "cut at " << cut;
            continue;
        }
        ASSERT_EQ(fault, DEMO_SOUND) << "cut at " << cut;
        std::int32_t whole = 0;
        while (whole < recorded.frames && recorded.frame_ends[static_cast<std::size_t>(whole)] <= cut)
            ++whole;
        ASSERT_EQ(summary.closed, 0) << "cut at " << cut;
        ASSERT_EQ(summary.frames, whole) << "cut at " << cut;
        ASSERT_EQ(summary.level, whole > 0 ? recorded.levels[static_cast<std::size_t>(whole - 1)] : 1) << cut;
    }
}

TEST_F(Demos, AFileCutShortPlaysToItsLastWholeFrameAndSaysSo)
{
    Seen recorded;
    const std::string sound = record_game(&recorded);
    const std::size_t first_of_2 = static_cast<std::size_t>(
        std::find(recorded.levels.begin(), recorded.levels.end(), 2) - recorded.levels.begin());
    ASSERT_LT(first_of_2, recorded.levels.size());
    const std::size_t level2 = recorded.frame_ends[first_of_2 - 1];  // after the next-level action's frame
    ASSERT_EQ(static_cast<unsigned char>(sound[level2]), 0xF0u);
    const std::int32_t whole_of_1 = static_cast<std::int32_t>(first_of_2);
    const std::size_t closing = recorded.frame_ends.back();
    const struct {
        const char *what;
        std::size_t size;
        std::int32_t frames;
    } cases[] = {
        {"only the header", header_size("", 0), 0},
        {"inside level 1's map", header_size("", 0) + 300, 0},
        {"inside frame 37", recorded.frame_ends[36] - 2, 36},
        {"after frame 37", recorded.frame_ends[36], 37},
        {"inside level 2's map", level2 + 100, whole_of_1},
        {"inside level 2's frame 20", recorded.frame_ends[first_of_2 + 19] - 1, whole_of_1 + 19},
        {"inside the closing record", closing + 1, recorded.frames},
        {"no closing record", closing, recorded.frames},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_demo();
        int status = -1;
        const std::string out = play_back(sound.substr(0, c.size), 0, &status);
        const std::size_t last = static_cast<std::size_t>(c.frames > 0 ? c.frames - 1 : 0);
        const std::int32_t level = c.frames > 0 ? recorded.levels[last] : 1;
        const std::int32_t score = c.frames > 0 ? recorded.scores[last] : 0;
        EXPECT_EQ(out, "Demo mem: cut short after " + std::to_string(c.frames) + " frames (level " +
                           std::to_string(level) + "), score " + std::to_string(score) + "\n");
        EXPECT_EQ(status, 0);
        const DemoOutcome outcome = demo_outcome();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.frames, c.frames);
        EXPECT_EQ(outcome.level, level);
        EXPECT_EQ(outcome.score, score);
    }
}

// The first draws of the portable generator seeded with seed.
std::vector<int> dealt_draws(std::int32_t seed, std::size_t count)
{
    SeededDraws generator;
    seed_draws(&generator, seed);
    std::vector<int> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(next_draw(&generator));
    return out;
}

TEST_F(Demos, TheGeneratorGivesItsWrittenSequence)
{
    // Stepped here in the widest unsigned arithmetic, as its header writes it.
    for (std::int32_t seed : {0, 1, 5000, 2147483647}) {
        unsigned long long state = static_cast<unsigned long long>(seed);
        const std::vector<int> draws = dealt_draws(seed, 1000);
        for (int draw : draws) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            ASSERT_EQ(draw, static_cast<int>(state >> 33)) << seed;
            ASSERT_GE(draw, 0);
        }
    }
    EXPECT_EQ(dealt_draws(1, 4), (std::vector<int>{908834774, 1093944153, 1392341196, 822192870}));
}

TEST_F(Demos, ASeededGameStoresItsSeedAndAChangedSeedIsOutOfStepWhereTheFirstDrawChanges)
{
    constexpr std::int32_t SEED = 5000;  // a 2-byte varint, as the changed seeds below
    Seen seeded;
    const std::string bytes = record_game(&seeded, {}, 1, SEED);  // a draw from rand fails the test
    EXPECT_EQ(draws::taken(), 0);
    DemoSummary summary;
    ASSERT_EQ(check_demo(reinterpret_cast<const unsigned char *>(bytes.data()),
                         static_cast<std::int32_t>(bytes.size()), &summary), DEMO_SOUND);
    EXPECT_EQ(summary.seeded, 1);
    EXPECT_EQ(summary.seed, SEED);
    // The same game with the same draws taken from rand: the same play, and
    // frame by frame the draws it took.
    const std::int32_t score = game_->score;
    Seen from_rand;
    const std::string unseeded = record_game(&from_rand, dealt_draws(SEED, 200000));
    ASSERT_EQ(from_rand.frames, seeded.frames);
    ASSERT_EQ(from_rand.scores, seeded.scores);
    EXPECT_LT(bytes.size(), unseeded.size());  // the draws are not stored

    int status = -1;
    EXPECT_EQ(play_back(bytes, 0, &status), "Demo mem: " + std::to_string(seeded.frames) + " frames, score " +
                                                std::to_string(score) + ", played exactly\n");
    EXPECT_EQ(status, 0);
    const std::size_t seed_at = header_size("", SEED) - 2;
    ASSERT_EQ(bytes.substr(seed_at, 2), varint(SEED));
    for (std::int32_t changed_seed : {5001, 9999, 16383}) {
        SCOPED_TRACE(changed_seed);
        const std::vector<int> before = dealt_draws(SEED, 200000), after = dealt_draws(changed_seed, 200000);
        std::size_t first = 0;
        while (before[first] == after[first])
            ++first;
        std::size_t frame = 0;  // from 0: the frame that takes draw number first
        while (static_cast<std::size_t>(from_rand.draws[frame]) <= first)
            ++frame;
        std::string changed = bytes;
        changed.replace(seed_at, 2, varint(static_cast<std::uint32_t>(changed_seed)));
        reset_demo();
        std::string err;
        play_back(changed, 0, &status, &err);
        EXPECT_EQ(err, "Demo mem: out of step at frame " + std::to_string(frame + 1) + " (level " +
                           std::to_string(from_rand.levels[frame]) + ")\n");
        EXPECT_GT(frame, 0u);  // the ghosts walk out of the house before their first draw
        EXPECT_EQ(status, 1);
    }
}

TEST_F(Demos, EachGameIsDealtTheLayersSeedAsItStartsOrElseTheOptionsOwn)
{
    // The layer deals two seeds, then none: the later games play as the
    // options say (--seed 9, then none: the platform's rand).
    struct Case {
        std::int32_t seeded, seed;            // the options'
        std::int32_t want_seeded, want_seed;  // what the recording says
    };
    const Case games[] = {{0, 0, 1, 111}, {1, 9, 1, 2147483647}, {1, 9, 1, 9}, {0, 0, 0, 0}};
    fake::deal_seeds({111, 2147483647});
    std::vector<std::string> recorded;
    std::vector<Seen> seen(std::size(games));
    for (std::size_t g = 0; g < std::size(games); ++g) {
        const Case &game = games[g];
        // a dealt game that took a draw from rand fails the test
        recorded.push_back(record_game(&seen[g], game.want_seeded ? std::vector<int>{} : spread_draws(), game.seeded,
                                       game.seed, "", true));
    }
    for (std::size_t g = 0; g < std::size(games); ++g) {
        SCOPED_TRACE(g);
        DemoSummary summary;
        ASSERT_EQ(check_demo(reinterpret_cast<const unsigned char *>(recorded[g].data()),
                             static_cast<std::int32_t>(recorded[g].size()), &summary),
                  DEMO_SOUND);
        EXPECT_EQ(summary.seeded, games[g].want_seeded);
        EXPECT_EQ(summary.seed, games[g].want_seed);
        int status = -1;
        const std::string out = play_back(recorded[g], 1, &status);
        EXPECT_NE(out.find(std::to_string(seen[g].frames) + " frames"), std::string::npos) << out;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(game_->score, summary.score);
    }
}

TEST_F(Demos, ADemoPlaysASetOnlyWhenEveryLevelItPlayedHoldsThatSetsMapForIt)
{
    Seen seen;
    const std::string bytes = record_game(&seen);  // levels 1 and 2: the first two maps
    ASSERT_EQ(seen.levels.back(), 2);
    constexpr std::int32_t CELLS = PLAYFIELD_COLS * PLAYFIELD_ROWS;
    std::string shipped(static_cast<std::size_t>(MAP_FILE_COUNT * CELLS), '#');
    ASSERT_TRUE(load_map_set(DOTWICK_DATA_MAPS, &shipped[0]));
    // A cell changed in each maze in turn: only the played ones count.
    struct Case {
        std::int32_t maze;  // the changed one, -1 none
        bool played;
    };
    for (const Case &c : {Case{-1, true}, Case{0, false}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.maze);
        std::string set = shipped;
        if (c.maze >= 0) {
            char &cell = set[static_cast<std::size_t>(c.maze * CELLS + CELLS - 1)];
            cell = cell == '#' ? '.' : '#';
        }
        EXPECT_EQ(demo_plays_mazes(reinterpret_cast<const unsigned char *>(bytes.data()),
                                   static_cast<std::int32_t>(bytes.size()), set.data(), MAP_FILE_COUNT),
                  c.played);
    }
    // Level 2 plays the set's second maze, not the first again.
    std::string first_twice = shipped;
    first_twice.replace(CELLS, CELLS, shipped, 0, CELLS);
    EXPECT_FALSE(demo_plays_mazes(reinterpret_cast<const unsigned char *>(bytes.data()),
                                  static_cast<std::int32_t>(bytes.size()), first_twice.data(), MAP_FILE_COUNT));
}

TEST_F(Demos, PlaybackSleepsAtTheRecordedPaceDividedByTheSpeed)
{
    // Each playback's sleeps, from the recording's: every one divided by the
    // speed, rounded to the nearest ms.
    const struct {
        std::int32_t recorded_pace, own_pace, speed, played_pace;
    } cases[] = {
        {50, 100, 1, 50}, {100, 100, 4, 100}, {50, 100, 2, 50}, {50, 25, 1, 25}, {100, 50, 8, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.recorded_pace) + " " + std::to_string(c.own_pace) + " x" +
                     std::to_string(c.speed));
        reset_demo();
        fake::reset();
        set_pace(c.recorded_pace);
        Seen recorded;
        const std::string bytes = record_game(&recorded, spread_draws(), 0, 0,
                                              "pace = " + std::to_string(c.recorded_pace) + "\n");
        set_pace(PACE_FULL);
        // The same game's sleeps at the pace the playback takes.
        fake::reset();
        set_pace(c.played_pace);
        Seen paced;
        record_game(&paced);
        set_pace(PACE_FULL);
        std::vector<int> expected;
        for (int ms : fake::delays())
            expected.push_back((ms + c.speed / 2) / c.speed);
        ASSERT_NE(std::count(expected.begin(), expected.end(), (35 * 100 / c.played_pace + c.speed / 2) / c.speed),
                  0);
        reset_demo();
        quit = 0;
        fake::reset();
        draws::script({});
        set_map_folder("/no/such/folder");
        ASSERT_TRUE(load_demo_bytes("mem", reinterpret_cast<const unsigned char *>(bytes.data()),
                                    static_cast<std::int32_t>(bytes.size()), 0));
        Options options = {};
        options.pace = c.own_pace;
        options.speed = c.speed;
        take_demo_settings(&options);
        EXPECT_EQ(options.pace, c.played_pace);
        set_pace(options.pace);
        testing::internal::CaptureStdout();
        play_demo_game(game_);
        testing::internal::GetCapturedStdout();
        set_pace(PACE_FULL);
        set_map_folder(DOTWICK_DATA_MAPS);
        EXPECT_EQ(demo_status(), 0);
        EXPECT_EQ(fake::delays(), expected);
    }
}

TEST_F(Demos, TheGoldenDemosPlayExactlyAndCoverWhatTheyWereRecordedFor)
{
    const struct {
        const char *file;
        bool deaths_fright_eaten;
        std::int32_t least_level;  // 0-based
    } cases[] = {{"level1.dwd", true, 0}, {"level4.dwd", false, 3}, {"level14.dwd", false, 13},
                 {"wine_level4.dwd", false, 3}, {"web_level4.dwd", false, 3},
                 {"v2_seeded_level1.dwd", true, 0}, {"v2_paced_level4.dwd", false, 3},
                 {"wine_v2_seeded_level1.dwd", true, 0}, {"web_v2_seeded_level1.dwd", true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        quit = 0;
        fake::reset();
        draws::script({});
        set_map_folder("/no/such/folder");
        const std::string path = std::string(DOTWICK_TEST_DEMOS) + "/" + c.file;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(load_demo(path.c_str(), 1));
        const Seen seen = play_watched();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Demo " + path + ": " + std::to_string(seen.frames) + " frames in "), std::string::npos)
            << out;
        EXPECT_EQ(demo_status(), 0);
        EXPECT_GE(seen.last_level, c.least_level);
        if (c.deaths_fright_eaten) {
            EXPECT_GE(seen.lives_lost, 2);
            EXPECT_TRUE(seen.fright);
            EXPECT_TRUE(seen.ghost_eaten);
        }
    }
}

}  // namespace
