// The level and frame loops: map files, pace, the first picture, flags.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/images.h"
#include "game/game.h"
#include "game/play.h"
#include "tests/fake_gfx.h"
#include "tests/rules_game.h"
#include "tests/scratch_dir.h"
#include "tests/scripted_random.h"

namespace {

using fake::Event;

// A corridor of dots on row 5 with the start at column 15; row 10 is all gate
// cells, so the ghosts shuttle along it by the gate rule and never touch the player.
// clang-format off
const char *const CORRIDOR_MAP[PLAYFIELD_ROWS] = {
    "##############################", "##############################",
    "##############################", "##############################",
    "##############################", "#..............<............##",
    "##############################", "##############################",
    "##############################", "#############=###=############",
    "==============================", "##############=#=#############",
    "##############################", "##############################",
    "##############################", "##############################",
    "##############################", "##############################",
    "##############################", "##############################",
};
// clang-format on

// The map rows with row r's text replaced.
std::array<const char *, PLAYFIELD_ROWS> with_row(const char *const rows[PLAYFIELD_ROWS], int r, const char *text)
{
    std::array<const char *, PLAYFIELD_ROWS> out;
    std::copy(rows, rows + PLAYFIELD_ROWS, out.begin());
    out[r] = text;
    return out;
}

// Runs each test in a fresh directory, since the game reads maps from there.
class Loops : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = new_scratch_dir("play");
        ASSERT_NE(dir_, "");
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        fake::reset();
        quit = 0;
        game_ = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    }
    void TearDown() override
    {
        delete_game(game_);
        quit = 0;
        EXPECT_EQ(chdir(old_cwd_), 0);
        delete_scratch_dir(dir_);
    }
    void write_map(const char *name, const char *const rows[PLAYFIELD_ROWS])
    {
        std::FILE *f = std::fopen(name, "w");
        ASSERT_NE(f, nullptr);
        for (int r = 0; r < PLAYFIELD_ROWS; ++r)
            std::fprintf(f, "%s\n", rows[r]);
        std::fclose(f);
    }

    Game *game_ = nullptr;
    std::string dir_;
    char old_cwd_[4096] = {};
};

TEST_F(Loops, EachLevelLoadsItsMapFileModuloThree)
{
    // clang-format off
    const struct {
        int level;
        const char *file;
    } cases[] = {{0, "map00.txt"}, {1, "map01.txt"}, {2, "map02.txt"},
                 {3, "map00.txt"}, {4, "map01.txt"}, {41, "map02.txt"}};
    // clang-format on
    for (const auto &c : cases) {
        game_->level = c.level;
        testing::internal::CaptureStderr();
        start_level(game_);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Error with file ") + c.file + "\n")
            << "level " << c.level;
    }
}

TEST_F(Loops, AMapFolderStandsBeforeEachMapName)
{
    // clang-format off
    const struct {
        const char *folder;
        int level;
        const char *path;
    } cases[] = {{"maps", 0, "maps/map00.txt"}, {"maps/", 4, "maps/map01.txt"},
                 {"/no/such", 2, "/no/such/map02.txt"}, {nullptr, 0, "map00.txt"}};
    // clang-format on
    for (const auto &c : cases) {
        set_map_folder(c.folder);
        game_->level = c.level;
        testing::internal::CaptureStderr();
        start_level(game_);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Error with file ") + c.path + "\n")
            << (c.folder ? c.folder : "(none)");
    }
    set_map_folder(nullptr);
}

TEST_F(Loops, PaceComesFromTheLevelTableHeldToItsLastRow)
{
    // clang-format off
    const struct {
        int level, fright_frames, frame_delay;
    } cases[] = {{0, 200, 35}, {1, 180, 32}, {2, 160, 28}, {3, 140, 24}, {4, 120, 22},
                 {5, 100, 20}, {6, 100, 18}, {7, 80, 15},  {8, 60, 10},  {9, 40, 8},
                 {10, 25, 5},  {11, 15, 2},  {12, 5, 0},   {40, 5, 0}};
    // clang-format on
    testing::internal::CaptureStderr();
    for (const auto &c : cases) {
        game_->level = c.level;
        start_level(game_);
        EXPECT_EQ(game_->fright_frames, c.fright_frames) << "level " << c.level;
        EXPECT_EQ(game_->frame_delay, c.frame_delay) << "level " << c.level;
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(Loops, MapWithoutMarkerStartsThePlayerOnCell15_12)
{
    write_map("map00.txt", CORRIDOR_MAP);
    std::FILE *f = std::fopen("map00.txt", "r+");
    std::fseek(f, 5 * 31 + 15, SEEK_SET);
    std::fputc('.', f);  // the marker becomes a dot
    std::fclose(f);
    start_level(game_);
    EXPECT_EQ(game_->player.start_x, 300);
    EXPECT_EQ(game_->player.start_y, 240);
}

TEST_F(Loops, LevelStartShowsMazeAndStatusWithoutActorsThenPauses)
{
    write_map("map00.txt", CORRIDOR_MAP);
    game_->fright_timer = 9;
    game_->level_done = 1;
    game_->game_over = 1;
    start_level(game_);
    EXPECT_EQ(game_->fright_timer, 0);
    EXPECT_EQ(game_->level_done, 0);
    EXPECT_EQ(game_->game_over, 0);
    EXPECT_EQ(game_->player.start_x, 300);
    EXPECT_EQ(game_->player.start_y, 100);
    EXPECT_EQ(fake::delays(), std::vector<int>{1500});
    // The dot of cell (14, 5) is shown; the start cell (15, 5) is empty and no player is drawn.
    EXPECT_EQ(fake::pixel(14 * 20 + 9, 5 * 20 + 9), 1);
    for (int y = 100; y < 120; ++y)
        for (int x = 300; x < 320; ++x)
            ASSERT_EQ(fake::pixel(x, y), 0) << x << "," << y;
    // Two spare-life icons and the level digit 1 in the status row.
    EXPECT_EQ(fake::pixel(80 + 3, 0), 1);
    EXPECT_EQ(fake::pixel(90 + 3, 0), 1);
    EXPECT_EQ(fake::pixel(100 + 3, 0), 0);
    EXPECT_EQ(fake::pixel(580 + 4, 0), 1);
}

TEST_F(Loops, QuitRaisedInAFrameFinishesThatFrameAndEndsTheLevel)
{
    write_map("map00.txt", CORRIDOR_MAP);
    fake::script_actions({0, ACTION_QUIT, 0});
    play_level(game_);
    const std::vector<Event> &e = fake::events();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].kind, Event::DELAY);
    EXPECT_EQ(e[0].value, 1500);
    EXPECT_EQ(e[1].kind, Event::POLL);
    EXPECT_EQ(e[2].kind, Event::DELAY);
    EXPECT_EQ(e[2].value, 35);
    EXPECT_EQ(e[3].kind, Event::POLL);
    EXPECT_EQ(e[3].value, ACTION_QUIT);
    EXPECT_EQ(e[4].kind, Event::DELAY);
    EXPECT_EQ(e[4].value, 35);
    EXPECT_EQ(quit, 1);
    // Both frames moved the player left.
    EXPECT_EQ(game_->player.x, 290);
}

TEST_F(Loops, FirstFrameIsFrameOneWithTheMouthShut)
{
    write_map("map00.txt", CORRIDOR_MAP);
    fake::script_actions({ACTION_QUIT});
    play_level(game_);
    // After one step left the player stands at (295, 100); the shut mouth is a full disc,
    // so its column 2 of row 9 is white, where the open mouth facing left is black.
    ASSERT_EQ(img::player_closed[9 * 20 + 2], 1);
    EXPECT_EQ(fake::pixel(295 + 2, 100 + 9), 1);
}

TEST_F(Loops, SkippedLevelStartsTheNextMapAndEndedGameUpdatesHighScore)
{
    write_map("map00.txt", CORRIDOR_MAP);
    write_map("map01.txt", CORRIDOR_MAP);
    // Three frames eat the dot left of the start; then F5, then F12 on the next level.
    fake::script_actions({0, 0, 0, ACTION_NEXT_LEVEL, ACTION_END_GAME});
    play_game(game_);
    EXPECT_EQ(game_->score, 10);
    EXPECT_EQ(game_->level, 1);
    EXPECT_EQ(game_->high_score, 10);
    EXPECT_EQ(fake::delays(), (std::vector<int>{1500, 35, 35, 35, 35, 1500, 32}));
}

TEST_F(Loops, HighScoreTakesOnlyAHigherScoreAlsoOnQuit)
{
    write_map("map00.txt", CORRIDOR_MAP);
    const struct {
        int high_before, high_after;
        int end_action;
    } cases[] = {{100, 100, ACTION_END_GAME}, {5, 10, ACTION_QUIT}};
    for (const auto &c : cases) {
        fake::reset();
        quit = 0;
        game_->high_score = c.high_before;
        fake::script_actions({0, 0, 0, c.end_action});
        play_game(game_);
        EXPECT_EQ(game_->score, 10);
        EXPECT_EQ(game_->high_score, c.high_after) << "from " << c.high_before;
    }
}

// The corridor with a power pellet on the player's way: three frames after
// it is eaten the ghosts are frightened and the pellets blink.
const std::array<const char *, PLAYFIELD_ROWS> PELLET_MAP =
    with_row(CORRIDOR_MAP, 5, "#......@......@<............##");

// What a level played to its end leaves behind.
struct Played {
    std::vector<fake::PixelCall> pixels;
    std::vector<Event> events;
    std::int32_t score, fright_timer, player_x;
};

// The events that are not the pause's own: its signs, and its polls and
// sleeps between the signs.
std::vector<Event> without_pause(const std::vector<Event> &events)
{
    std::vector<Event> out;
    bool paused = false;
    for (const Event &e : events) {
        if (e.kind == Event::SIGN)
            paused = e.value != 0;
        else if (!paused)
            out.push_back(e);
    }
    return out;
}

class Pause : public Loops {
protected:
    // Plays one level of PELLET_MAP on a fresh game with these scripts.
    Played play(const std::vector<int> &actions, const std::vector<int> &requests)
    {
        write_map("map00.txt", PELLET_MAP.data());
        delete_game(game_);
        fake::reset();
        quit = 0;
        game_ = new_game(30, 20);
        fake::script_actions(actions);
        fake::script_pause_requests(requests);
        play_level(game_);
        return {fake::pixel_log(), fake::events(), game_->score, game_->fright_timer,
                game_->player.x};
    }
};

TEST_F(Pause, APauseHoldsEverythingAndPlayGoesOnFromTheSameFrame)
{
    // Five frames and F5, the pellet eaten in the third; paused after the
    // fourth for two looks that find no second request.
    const Played plain = play({0, 0, 0, 0, 0, ACTION_NEXT_LEVEL}, {});
    const Played paused = play({0, 0, 0, 0, 0, 0, 0, ACTION_NEXT_LEVEL},
                               {PAUSE_NONE, PAUSE_NONE, PAUSE_NONE, PAUSE_TOGGLE, PAUSE_NONE,
                                PAUSE_NONE, PAUSE_TOGGLE});
    ASSERT_GT(plain.fright_timer, 0) << "the pellet was eaten";
    EXPECT_EQ(paused.pixels.size(), plain.pixels.size());
    EXPECT_TRUE(paused.pixels.size() == plain.pixels.size() &&
                std::equal(paused.pixels.begin(), paused.pixels.end(), plain.pixels.begin(),
                           [](const fake::PixelCall &a, const fake::PixelCall &b) {
                               return a.x == b.x && a.y == b.y && a.on == b.on;
                           }))
        << "the same pixels in the same order";
    EXPECT_EQ(paused.score, plain.score);
    EXPECT_EQ(paused.fright_timer, plain.fright_timer);
    EXPECT_EQ(paused.player_x, plain.player_x);
    EXPECT_TRUE(without_pause(paused.events) == plain.events);
    // The sign comes after the fourth frame's sleep; the pause polls and
    // sleeps in short steps until the second request.
    const std::vector<Event> &e = paused.events;
    // level start, then four frames of a poll and a sleep
    ASSERT_GE(e.size(), 1u + 8 + 6);
    // clang-format off
    const Event expected[] = {{Event::SIGN, 1},  {Event::POLL, 0}, {Event::DELAY, 20},
                              {Event::POLL, 0},  {Event::DELAY, 20}, {Event::SIGN, 0}};
    // clang-format on
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e[9 + i].kind, expected[i].kind) << i;
        EXPECT_EQ(e[9 + i].value, expected[i].value) << i;
    }
    EXPECT_EQ(e[8].kind, Event::DELAY);
    EXPECT_EQ(e[8].value, 35);
}

TEST_F(Pause, RequestsAfterAFrameThatEndsTheLevelAreDropped)
{
    // clang-format off
    const struct {
        int action;
        int request;
    } cases[] = {{ACTION_NEXT_LEVEL, PAUSE_TOGGLE}, {ACTION_END_GAME, PAUSE_TOGGLE},
                 {ACTION_QUIT, PAUSE_TOGGLE},       {ACTION_QUIT, PAUSE_FOCUS_LOST}};
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        const Played played = play({0, c.action}, {PAUSE_NONE, c.request});
        for (const Event &e : played.events)
            EXPECT_NE(e.kind, Event::SIGN);
        EXPECT_EQ(fake::pause_looks(), 2) << "one look after each frame";
    }
}

TEST_F(Pause, OnlyASecondPressResumesAndAQuitEndsThePause)
{
    const struct {
        std::vector<int> actions, requests;
        int quit;
        std::vector<int> pause_sleeps;
    } cases[] = {
        // a lost focus pauses, and a second one while paused does not resume
        {{0, 0, 0, ACTION_QUIT},
         {PAUSE_FOCUS_LOST, PAUSE_FOCUS_LOST, PAUSE_NONE, PAUSE_TOGGLE},
         1,
         {20, 20}},
        // the keys that steer, skip or end the game do nothing while paused
        {{0, ACTION_LEFT, ACTION_NEXT_LEVEL, ACTION_END_GAME, ACTION_EXTRA_LIFE, ACTION_QUIT},
         {PAUSE_TOGGLE},
         1,
         {20, 20, 20, 20}},
    };
    for (const auto &c : cases) {
        const Played played = play(c.actions, c.requests);
        EXPECT_EQ(quit, c.quit);
        std::vector<int> sleeps;
        bool paused = false;
        int signs = 0;
        for (const Event &e : played.events) {
            if (e.kind == Event::SIGN) {
                paused = e.value != 0;
                ++signs;
            } else if (paused && e.kind == Event::DELAY) {
                sleeps.push_back(e.value);
            }
        }
        EXPECT_EQ(signs, 2) << "shown, then taken away";
        EXPECT_EQ(sleeps, c.pause_sleeps);
        EXPECT_EQ(game_->lives, 3);
        EXPECT_EQ(game_->level, 0);
        EXPECT_EQ(game_->game_over, 0);
    }
}

TEST_F(Pause, QuitWhilePausedEndsTheLevelAtOnce)
{
    const Played played = play({0, ACTION_QUIT}, {PAUSE_TOGGLE});
    EXPECT_EQ(quit, 1);
    // clang-format off
    const Event expected[] = {{Event::DELAY, 1500}, {Event::POLL, 0}, {Event::DELAY, 35},
                              {Event::SIGN, 1},     {Event::POLL, ACTION_QUIT}, {Event::SIGN, 0}};
    // clang-format on
    ASSERT_EQ(played.events.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(played.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(played.events[i].value, expected[i].value) << i;
    }
}

// One frame of play on the corridor map, the ghosts on their gates.
class Frame : public testing::Test {
protected:
    void SetUp() override { game_ = new_rules_game(CORRIDOR_MAP, 300, 100); }
    void TearDown() override
    {
        EXPECT_EQ(draws::taken(), 0) << "the ghosts stay on the gates";
        delete_rules_game(game_);
    }
    void put_player(std::int32_t x, std::int32_t y, std::int32_t dir)
    {
        game_->player.x = x;
        game_->player.y = y;
        game_->player.dir = dir;
    }
    Game *game_ = nullptr;
};

TEST_F(Frame, FrightTimerCountsDownBeforeThePlayerEats)
{
    // The player's first step puts its centre on the pellet of cell (14, 5).
    const struct {
        std::int32_t timer, points;
    } cases[] = {{0, 50}, {1, 50}, {2, 250}, {9, 250}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.timer);
        game_->maze[5][14] = CELL_PELLET;
        put_player(290, 100, DIR_LEFT);
        game_->score = 0;
        game_->fright_timer = c.timer;
        play_frame(game_, 1);
        EXPECT_EQ(game_->score, c.points);
        EXPECT_EQ(game_->fright_timer, 200);
        play_frame(game_, 2);
        EXPECT_EQ(game_->fright_timer, 199);
        reset_actors(game_);
    }
}

TEST_F(Frame, GhostsMoveBeforeThePlayer)
{
    // Ghost 0, frightened, follows the player along the corridor 12 pixels
    // behind: its step brings it within touch of where the player stood,
    // but not of where the player's own step takes it.
    Ghost &ghost = game_->ghosts[0];
    ghost = Ghost{5, 101, 100, DIR_RIGHT, 260, 180, GHOST_FRIGHTENED};
    put_player(113, 100, DIR_RIGHT);
    game_->fright_timer = 50;
    play_frame(game_, 1);
    EXPECT_EQ(ghost.state, GHOST_EYES);
    EXPECT_EQ(game_->score, 200 + 10);  // the ghost, then the dot of cell (6, 5)
    EXPECT_EQ(game_->player.x, 118);
}

TEST_F(Frame, StatusRowIsDrawnOverThePlayer)
{
    // The player stands walled in on cell (4, 0), under the two spare-life
    // icons at x 80 and 90; frame 1 shows its shut mouth, a full disc.
    game_->maze[0][4] = CELL_EMPTY;
    put_player(80, 0, DIR_LEFT);
    play_frame(game_, 1);
    ASSERT_EQ(game_->player.x, 80);
    bool player_under_black = false;
    for (int icon_x : {80, 90})
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const int icon = img::life_icon[y * 10 + x];
                player_under_black |= !icon && img::player_closed[y * 20 + icon_x - 80 + x];
                ASSERT_EQ(fake::pixel(icon_x + x, y), icon) << icon_x + x << "," << y;
            }
    EXPECT_TRUE(player_under_black) << "the player must have white where the icons are black";
    // Below the status row the player shows.
    ASSERT_EQ(img::player_closed[15 * 20 + 10], 1);
    EXPECT_EQ(fake::pixel(80 + 10, 15), 1);
}

// The level table's frame sleeps, at 100, 50 and 25 percent.
TEST(Pace, EachFrameSleepTimesHundredOverPercent)
{
    const std::int32_t full[] = {35, 32, 28, 24, 22, 20, 18, 15, 10, 8, 5, 2, 0, 0, 0};
    for (std::int32_t level = 0; level < 15; ++level) {
        SCOPED_TRACE(level);
        set_pace(100);
        EXPECT_EQ(paced_frame_delay(level), full[level]) << "at 100 nothing changes";
        set_pace(50);
        // the levels of no sleep take the last one there is, 2 ms
        EXPECT_EQ(paced_frame_delay(level), 2 * (full[level] ? full[level] : 2));
        set_pace(25);
        EXPECT_EQ(paced_frame_delay(level), 4 * (full[level] ? full[level] : 2));
    }
    set_pace(30);
    EXPECT_EQ(paced_frame_delay(0), 117);  // 35 x 100 / 30, to the nearest ms
    set_pace(100);
}

TEST_F(Loops, APaceBelowFullSlowsTheLevelsFrames)
{
    write_map("map00.txt", CORRIDOR_MAP);
    set_pace(50);
    start_level(game_);
    set_pace(100);
    EXPECT_EQ(game_->frame_delay, 70);
    EXPECT_EQ(fake::delays().back(), 1500) << "the level start's pause stays";
}

}  // namespace
