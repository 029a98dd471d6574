// The attract screen: its pictures in the window, its sleeps and polls, its way out.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/images.h"
#include "game/attract.h"
#include "game/game.h"
#include "tests/canvas_fixture.h"
#include "tests/fake_gfx.h"

namespace {

using fake::Event;

// A whole window's worth of expected pixels, composed here by hand.
struct Picture {
    unsigned char px[fake::HEIGHT][fake::WIDTH];
};

// One sprite of an expected picture, mirrored left-right or not.
struct Placed {
    const unsigned char *sprite;
    int x;
    int y;
    bool mirrored;
};

void place_sprite(Picture *pic, const Placed &s)
{
    // A mirrored sprite covers x + 1 .. x + 20.
    for (int y = s.y; y < s.y + img::SPRITE_SIDE; ++y)
        for (int x = s.x; x <= s.x + img::SPRITE_SIDE; ++x)
            if (x >= 0 && x < fake::WIDTH && y >= 0 && y < fake::HEIGHT &&
                stamped_pixel(s.sprite, s.x, s.y, s.mirrored, 0, x, y))
                pic->px[y][x] = 1;
}

void place_digit(Picture *pic, int digit, int x, int y)
{
    const unsigned char *tile = img::digits + digit * img::TILE_BYTES;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            pic->px[y + i][x + j] = tile[i * 10 + j];
}

// The labels and the two scores, as every attract picture shows them.
void place_scores(Picture *pic, int high, int last)
{
    place_sprite(pic, {img::label_top, 320, 0, false});
    place_sprite(pic, {img::label_you, 90, 0, false});
    for (int x = 330; high > 0; high /= 10, x -= 10)
        place_digit(pic, high % 10, x, 20);
    for (int x = 100; last > 0; last /= 10, x -= 10)
        place_digit(pic, last % 10, x, 20);
}

Picture expected(int high, int last, const std::vector<Placed> &sprites)
{
    Picture pic;
    std::memset(pic.px, 0, sizeof pic.px);
    place_scores(&pic, high, last);
    for (const Placed &s : sprites)
        place_sprite(&pic, s);
    return pic;
}

// Pixels where the window differs from the picture, with the first of them.
::testing::AssertionResult window_shows(const Picture &pic)
{
    int wrong = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < fake::HEIGHT; ++y)
        for (int x = 0; x < fake::WIDTH; ++x)
            if (fake::pixel(x, y) != pic.px[y][x] && wrong++ == 0) {
                first_x = x;
                first_y = y;
            }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wrong << " pixels differ, the first at (" << first_x << ", " << first_y << ")";
}

// The log of a run whose polls-th poll is the first to see code: the opening
// sleep, then cycles of one bare poll and 142 frames of (50 ms, poll).
std::vector<Event> log_for(int polls, int code)
{
    std::vector<Event> log = {{Event::DELAY, 1000}};
    for (int q = 0; q < polls; ++q) {
        if (q % 143 != 0)
            log.push_back({Event::DELAY, 50});
        log.push_back({Event::POLL, q == polls - 1 ? code : 0});
    }
    return log;
}

class Attract : public CanvasFixture {
protected:
    // Lets `zeros` polls see nothing, then holds code down; returns run_attract's result.
    int run_until(int zeros, int code)
    {
        fake::script_actions(std::vector<int>(zeros, 0));
        fake::hold_action(code);
        return run_attract(game);
    }
};

// The picture tests below can tell the frames apart only if the images differ.
TEST(AttractImages, OpenAndClosedDifferAndTheOpenPlayerIsNotSymmetric)
{
    EXPECT_NE(std::memcmp(img::player_right, img::player_closed, img::SPRITE_BYTES), 0);
    bool symmetric = true;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            symmetric = symmetric && img::player_right[i * 20 + j] == img::player_right[i * 20 + 19 - j];
    EXPECT_FALSE(symmetric);
}

TEST_F(Attract, OpeningPictureIsThePlayerInTheMiddleUnderTheLabels)
{
    EXPECT_EQ(run_until(0, ACTION_RIGHT), ACTION_RIGHT);
    EXPECT_TRUE(window_shows(expected(0, 0, {{img::player_right, 300, 190, false}})));
}

TEST_F(Attract, KeyAlreadyDownEndsItAtTheFirstPollWithNoFrame)
{
    EXPECT_EQ(run_until(0, ACTION_QUIT), ACTION_QUIT);
    EXPECT_TRUE(fake::events() == log_for(1, ACTION_QUIT));
}

TEST_F(Attract, OneCycleIs142FramesAndOneExtraPoll)
{
    // The poll after the last pause frame belongs to the next cycle.
    EXPECT_EQ(run_until(143, ACTION_NEXT_LEVEL), ACTION_NEXT_LEVEL);
    std::vector<Event> log = {{Event::DELAY, 1000}, {Event::POLL, 0}};
    for (int f = 0; f < 142; ++f) {
        log.push_back({Event::DELAY, 50});
        log.push_back({Event::POLL, 0});
    }
    log.push_back({Event::POLL, ACTION_NEXT_LEVEL});
    EXPECT_TRUE(fake::events() == log);
}

// Every mapped code ends it at once, wherever in the cycle it comes.
struct Stop {
    const char *name;
    int zeros;  // polls that see nothing first
    int code;
};

class AttractStop : public Attract, public ::testing::WithParamInterface<Stop> {};

TEST_P(AttractStop, ReturnsTheCodeAtTheFirstPollThatSeesIt)
{
    const Stop s = GetParam();
    EXPECT_EQ(run_until(s.zeros, s.code), s.code);
    EXPECT_TRUE(fake::events() == log_for(s.zeros + 1, s.code));
}

INSTANTIATE_TEST_SUITE_P(
    AcrossTheCycle, AttractStop,
    ::testing::Values(Stop{"LeftInTheFirstRunFrame", 1, ACTION_LEFT},
                      Stop{"UpInTheLastRunFrame", 60, ACTION_UP},
                      Stop{"DownInTheFirstPause", 62, ACTION_DOWN},
                      Stop{"EndGameMidChase", 100, ACTION_END_GAME},
                      Stop{"ExtraLifeInTheLastPause", 141, ACTION_EXTRA_LIFE},
                      Stop{"QuitInTheThirdCycle", 300, ACTION_QUIT}),
    [](const ::testing::TestParamInfo<Stop> &info) { return std::string(info.param.name); });

// What the window shows when the key comes at the poll after frame `zeros` of the
// cycle (frames counted from 1; 0 is the opening picture).
struct Frame {
    const char *name;
    int zeros;
    std::vector<Placed> sprites;
};

class AttractFrame : public Attract, public ::testing::WithParamInterface<Frame> {};

TEST_P(AttractFrame, WindowShowsThePicture)
{
    const Frame &f = GetParam();
    run_until(f.zeros, ACTION_LEFT);
    EXPECT_TRUE(window_shows(expected(0, 0, f.sprites)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    OneCycle, AttractFrame,
    ::testing::Values(
        Frame{"RunStartsClosedAtTheLeftEdge", 1, {{img::player_closed, 0, 190, false}}},
        Frame{"RunSecondFrameOpens", 2, {{img::player_right, 10, 190, false}}},
        Frame{"RunLastButOneWhole", 59, {{img::player_closed, 580, 190, false}}},
        Frame{"RunLastShowsTheLeftHalf", 60, {{img::player_right, 590, 190, false}}},
        Frame{"PauseAfterRun", 61, {}},
        Frame{"ChaseFirstShowsOnlyTheScores", 64, {}},
        Frame{"ChaseSecondEntersMirroredClosed", 65, {{img::player_closed, 590, 190, true}}},
        Frame{"ChaseThirdMirroredOpen", 66, {{img::player_right, 580, 190, true}}},
        Frame{"ChaseMiddleWithBothGhosts", 94,
              {{img::player_right, 300, 190, true},
               {img::ghost, 337, 190, false},
               {img::ghost, 360, 190, false}}},
        Frame{"ChaseNextFrame", 95,
              {{img::player_closed, 290, 190, true},
               {img::ghost, 327, 190, false},
               {img::ghost, 350, 190, false}}},
        Frame{"ChaseLastButOneLeavesAGhostEdge", 131,
              {{img::player_closed, -70, 190, true},
               {img::ghost, -33, 190, false},
               {img::ghost, -10, 190, false}}},
        Frame{"ChaseLastShowsOnlyTheScores", 132, {}},
        Frame{"LastPause", 142, {}},
        Frame{"NextCycleStartsClosedAgain", 144, {{img::player_closed, 0, 190, false}}}),
    [](const ::testing::TestParamInfo<Frame> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Attract, ScoresStandUnderTopAndYou)
{
    game->high_score = 98765;
    game->score = 120;
    run_until(0, ACTION_LEFT);
    EXPECT_TRUE(window_shows(expected(98765, 120, {{img::player_right, 300, 190, false}})));
}

TEST_F(Attract, ScoresStayThroughTheAnimation)
{
    game->high_score = 98765;
    game->score = 120;
    run_until(64, ACTION_LEFT);  // the first chase frame: no sprite at all
    EXPECT_TRUE(window_shows(expected(98765, 120, {})));
}

TEST_F(Attract, EachCallStartsAgainWithTheOpeningPicture)
{
    run_until(30, ACTION_LEFT);
    const std::size_t first = fake::events().size();
    run_until(0, ACTION_RIGHT);
    const std::vector<Event> &log = fake::events();
    ASSERT_EQ(log.size(), first + 2);
    EXPECT_EQ(log[first].kind, Event::DELAY);
    EXPECT_EQ(log[first].value, 1000);
    EXPECT_TRUE(window_shows(expected(0, 0, {{img::player_right, 300, 190, false}})));
}

// Pixels sent to the window by a fresh attract screen whose key comes after frame zeros.
long pixels_sent_through(int zeros)
{
    fake::reset();
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    game->high_score = 5000;
    game->score = 40;
    fake::script_actions(std::vector<int>(zeros, 0));
    fake::hold_action(ACTION_LEFT);
    run_attract(game);
    const long sent = fake::pixel_calls();
    delete_game(game);
    return sent;
}

TEST(AttractPixels, UnchangedPicturesSendNothing)
{
    // The first pause frame erases the player; the next two repeat it exactly.
    EXPECT_LT(pixels_sent_through(60), pixels_sent_through(61));
    EXPECT_EQ(pixels_sent_through(61), pixels_sent_through(63));
}

}  // namespace
