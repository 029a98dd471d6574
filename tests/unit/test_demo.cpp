// Demos over the test layer: a recorded game plays back exactly with no map
// file, no steering key and no draw of its own; a changed picture is out of
// step at its frame; bad files are told apart; the golden demos play exactly
// and cover what each was recorded for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/demo.h"
#include "game/game.h"
#include "game/play.h"
#include "gfx/system.h"
#include "tests/fake_gfx.h"
#include "tests/scripted_random.h"

namespace {

// Draws for a recorded game: a fixed spread of values, enough for any game here.
std::vector<int> spread_draws()
{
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
};

class Demos : public testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        reset_demo();
        quit = 0;
        set_map_folder(DOTWICK_DATA_MAPS);
        game_ = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    }
    void TearDown() override
    {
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
        while (!quit && !game_->game_over) {
            start_level(game_);
            reset_actors(game_);
            seen.last_level = game_->level;
            for (std::int32_t frame = 1; !quit && !game_->game_over && !game_->level_done; ++frame) {
                const std::int32_t lives = game_->lives;
                play_frame(game_, frame);
                ++seen.frames;
                seen.lives_lost += lives > game_->lives;
                seen.fright |= game_->fright_timer > 0;
                for (const Ghost &g : game_->ghosts)
                    seen.ghost_eaten |= g.state == GHOST_EYES;
                seen.frame_ends.push_back(static_cast<std::size_t>(recorded_bytes().size));
            }
        }
        end_demo_game(game_);
        return seen;
    }

    // Records a game on the shipped maps: the arrows in turn, then F12.
    std::string record_game(Seen *seen)
    {
        std::vector<int> actions;
        for (int i = 0; i < 240; ++i)
            actions.push_back(ACTION_LEFT + (i / 15) % 4);
        fake::script_actions(actions);
        fake::hold_action(ACTION_END_GAME);
        draws::script(spread_draws());
        start_recording(nullptr);
        *seen = play_watched();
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
        play_demo_game(game_);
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
    const std::int32_t score = game_->score;

    fake::hold_action(ACTION_RIGHT);  // steering keys held during playback change nothing
    int status = -1;
    const std::string out = play_back(bytes, 0, &status);
    EXPECT_EQ(out, "Demo mem: " + std::to_string(recorded.frames) + " frames, score " + std::to_string(score) +
                       ", played exactly\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(game_->score, score);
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
        EXPECT_EQ(err, "Demo mem: out of step at frame " + std::to_string(frame) + " (level 1)\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(quit, 1);
        reset_demo();
    }
}

TEST_F(Demos, AQuitKeyInPlayOrWhilePausedStopsAPlaybackWithStatus0)
{
    Seen recorded;
    const std::string bytes = record_game(&recorded);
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
    EXPECT_EQ(out.rfind("Demo mem: " + std::to_string(recorded.frames) + " frames in ", 0), 0u) << out;
    EXPECT_NE(out.find(" frames/s)\n"), std::string::npos) << out;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake::delays(), std::vector<int>{});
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
    start_recording("/dev/full");
    play_game(game_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Demo /dev/full: could not be written; the game goes on unrecorded\n");
    EXPECT_EQ(game_->game_over, 1);
    testing::internal::CaptureStderr();
    start_recording("/no/such/folder/demo.dwd");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Demo /no/such/folder/demo.dwd: could not be made; the game goes on unrecorded\n");
    testing::internal::CaptureStderr();
    start_recording("/no/such/\x1b[2J.dwd");  // a name's control characters are shown escaped
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Demo /no/such/\\x1b[2J.dwd: could not be made; the game goes on unrecorded\n");
}

TEST_F(Demos, BadFilesAreToldApart)
{
    Seen recorded;
    const std::string sound = record_game(&recorded);
    const std::size_t header = 8 + 3 + 1 + std::string(program_name()).size();
    const std::size_t first_frame = header + 5 + 600;  // tag, level 0, whole, varint 600
    ASSERT_EQ(static_cast<unsigned char>(sound[header]), 0xF0u);
    std::string newer = sound, too_long = sound, bad_tag = sound, overlong = sound, bad_map = sound,
                bad_closing = sound, after_closing = sound + "x", no_level = sound;
    newer[8] = 2;
    too_long[header + 3] = static_cast<char>(0xD9);  // 601 characters
    bad_map[header + 5] = 'x';
    bad_tag[first_frame] = static_cast<char>(200);
    overlong.replace(first_frame, 1, std::string(1, static_cast<char>(150)) + "\xff\xff\xff\xff\xff\x01");
    const std::size_t closing = recorded.frame_ends.back();
    ASSERT_EQ(static_cast<unsigned char>(sound[closing]), 0xF1u);
    bad_closing[closing + 1] ^= 1;  // the closing record's count of frames
    no_level.erase(header, first_frame - header);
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
        {"no closing",         sound.substr(0, sound.size() - 4), DEMO_CUT_SHORT},
        {"map too long",       too_long,                   DEMO_MAP_TOO_LONG},
        {"map character",      bad_map,                    DEMO_BAD_MAP},
        {"frame tag",          bad_tag,                    DEMO_BAD_FRAME},
        {"overlong draw",      overlong,                   DEMO_BAD_FRAME},
        {"frame before level", no_level,                   DEMO_BAD_FRAME},
        {"closing count",      bad_closing,                DEMO_BAD_CLOSING},
        {"after closing",      after_closing,              DEMO_BAD_CLOSING},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(check(c.bytes), c.fault) << c.what;
    for (std::size_t cut = 1; cut < sound.size(); ++cut)
        ASSERT_EQ(check(sound.substr(0, cut)), DEMO_CUT_SHORT) << "cut at " << cut;
}

TEST_F(Demos, TheGoldenDemosPlayExactlyAndCoverWhatTheyWereRecordedFor)
{
    const struct {
        const char *file;
        bool deaths_fright_eaten;
        std::int32_t least_level;  // 0-based
    } cases[] = {{"level1.dwd", true, 0}, {"level4.dwd", false, 3}, {"level14.dwd", false, 13},
                 {"wine_level4.dwd", false, 3}, {"web_level4.dwd", false, 3}};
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
