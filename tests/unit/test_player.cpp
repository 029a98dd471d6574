// The player: keys, turning, stopping, wrapping at the edges and eating.
#include <gtest/gtest.h>

#include <vector>

#include "game/game.h"
#include "game/maze.h"
#include "game/player.h"
#include "tests/fake_gfx.h"
#include "tests/rules_game.h"
#include "tests/scripted_random.h"

namespace {

// Row 5 and column 5 are corridors of dots, open at both ends so they wrap;
// the rest is wall.
// clang-format off
const char *const CROSS_MAP[PLAYFIELD_ROWS] = {
    "#####.########################", "#####.########################",
    "#####.########################", "#####.########################",
    "#####.########################", "..............................",
    "#####.########################", "#####.########################",
    "#####.########################", "#####.########################",
    "#####.########################", "#####.########################",
    "#####.########################", "#####.########################",
    "#####.########################", "#####.########################",
    "#####.########################", "#####.########################",
    "#####.########################", "#####.########################",
};
// clang-format on

class PlayerTest : public testing::Test {
protected:
    // gtest makes a new fixture for each test, so dots eaten or fields changed in one test cannot
    // reach the next. The case loops inside a test get no such reset and have to restore what they
    // depend on themselves.
    void SetUp() override { game_ = new_rules_game(CROSS_MAP, 100, 100); }
    // TearDown runs even when an ASSERT ends a test early, so the game is given back here and not
    // at the end of the test bodies.
    void TearDown() override { delete_rules_game(game_); }
    void set_maze(const char *const rows[PLAYFIELD_ROWS]) { set_maze_rows(game_, rows); }
    // Writes the fields directly, past the movement rules, so a test can start between grid points
    // or facing a wall. The maze, the score and the player's other fields stay as they were.
    void put_player(std::int32_t x, std::int32_t y, std::int32_t dir)
    {
        game_->player.x = x;
        game_->player.y = y;
        game_->player.dir = dir;
    }
    // One frame's share of the player: the key, then the step.
    void frame()
    {
        // Input comes before the step so that an accepted key moves the player in the same frame.
        // Swapped, the third frame of the stopping test below would end at x 120 instead of 125.
        handle_input(game_);
        move_player(game_, &game_->player);
    }
    Player &player() { return game_->player; }

    Game *game_ = nullptr;
};

// Grid points lie 20 pixels apart, one per cell. (100, 100) is column 5, row 5, where the
// corridors cross; x 120 is column 6, with wall in rows 4 and 6. Off a grid point the expected
// exits are the two ways along the line.
TEST_F(PlayerTest, ExitsTestAllFourWaysOnlyAtAGridPoint)
{
    const struct {
        std::int32_t x, y, exits;
    } cases[] = {
        {100, 100, DIR_LEFT | DIR_RIGHT | DIR_UP | DIR_DOWN},  // the crossing
        {120, 100, DIR_LEFT | DIR_RIGHT},                      // walls above and below
        {105, 100, DIR_LEFT | DIR_RIGHT},                      // between points on the row
        {100, 105, DIR_UP | DIR_DOWN},                         // between points in the column
        {600, 100, DIR_LEFT | DIR_RIGHT},                      // x 600 looks like x 0
        {100, 400, DIR_UP | DIR_DOWN},                         // y 400 looks like y 0
    };
    for (const auto &c : cases) {
        put_player(c.x, c.y, DIR_NONE);
        EXPECT_EQ(player_exits(game_, &player()), c.exits) << c.x << "," << c.y;
    }
}

// The accepted keys agree with the exits tested above: at (105, 100) these are left and right, so
// up is dropped while left reverses at once. A refused key leaves the old direction in place and
// does not stop the player.
TEST_F(PlayerTest, DirectionKeysTurnOnlyWhereTheWayIsOpen)
{
    const struct {
        std::int32_t x, y, start_dir;
        int action;
        std::int32_t dir;
    } cases[] = {
        {100, 100, DIR_NONE, ACTION_LEFT, DIR_LEFT},
        {100, 100, DIR_NONE, ACTION_RIGHT, DIR_RIGHT},
        {100, 100, DIR_NONE, ACTION_UP, DIR_UP},
        {100, 100, DIR_NONE, ACTION_DOWN, DIR_DOWN},
        {120, 100, DIR_RIGHT, ACTION_UP, DIR_RIGHT},    // wall above: ignored
        {120, 100, DIR_RIGHT, ACTION_DOWN, DIR_RIGHT},  // wall below: ignored
        {105, 100, DIR_RIGHT, ACTION_UP, DIR_RIGHT},    // between grid points
        {105, 100, DIR_RIGHT, ACTION_LEFT, DIR_LEFT},   // reversing anywhere
        {100, 105, DIR_DOWN, ACTION_UP, DIR_UP},
        {100, 100, DIR_LEFT, ACTION_NONE, DIR_LEFT},
    };
    for (const auto &c : cases) {
        put_player(c.x, c.y, c.start_dir);
        // One action is scripted for one handle_input call, and move_player is left out, so the
        // direction seen is the work of the key alone.
        fake::script_actions({c.action});
        handle_input(game_);
        EXPECT_EQ(player().dir, c.dir) << c.x << "," << c.y << " action " << c.action;
    }
}

TEST_F(PlayerTest, OtherActionsActOnTheGame)
{
    // The rows with bare numbers expect the same as ACTION_NONE: such an action has to pass
    // through without effect. Going to the next level changes two fields together, the level from
    // 4 to 5 and level_done from 0 to 1.
    const struct {
        int action;
        std::int32_t quit, game_over, level, level_done, lives;
    } cases[] = {
        {ACTION_QUIT, 1, 0, 4, 0, 2},
        {ACTION_END_GAME, 0, 1, 4, 0, 2},
        {ACTION_NEXT_LEVEL, 0, 0, 5, 1, 2},
        {ACTION_EXTRA_LIFE, 0, 0, 4, 0, 3},
        {ACTION_NONE, 0, 0, 4, 0, 2},
        {6, 0, 0, 4, 0, 2},
        {49, 0, 0, 4, 0, 2},
        {53, 0, 0, 4, 0, 2},
    };
    for (const auto &c : cases) {
        // quit is a variable outside game_, so it needs clearing by hand. The 1 set by the first
        // row could otherwise carry into the second, which expects 0.
        quit = 0;
        // Empties the recorded events and delays, so the count of one event at the end of the loop
        // belongs to this row. It has to come before the action is scripted.
        fake::reset();
        game_->game_over = 0;
        game_->level = 4;
        game_->level_done = 0;
        game_->lives = 2;
        game_->score = 70;
        put_player(120, 100, DIR_RIGHT);
        fake::script_actions({c.action});
        handle_input(game_);
        EXPECT_EQ(quit, c.quit) << "action " << c.action;
        EXPECT_EQ(game_->game_over, c.game_over) << "action " << c.action;
        EXPECT_EQ(game_->level, c.level) << "action " << c.action;
        EXPECT_EQ(game_->level_done, c.level_done) << "action " << c.action;
        EXPECT_EQ(game_->lives, c.lives) << "action " << c.action;
        // No action scores, pauses or moves the player.
        EXPECT_EQ(game_->score, 70) << "action " << c.action;
        EXPECT_TRUE(fake::delays().empty()) << "action " << c.action;
        EXPECT_EQ(player().dir, DIR_RIGHT) << "action " << c.action;
        EXPECT_EQ(fake::events().size(), 1u) << "one poll per call";
    }
}

// There is no wait for the key to be released: three calls add three lives, 3 to 6, and three
// levels, 0 to 3.
TEST_F(PlayerTest, AHeldKeyActsOnEveryFrame)
{
    game_->lives = 3;
    game_->level = 0;
    fake::hold_action(ACTION_EXTRA_LIFE);
    for (int i = 0; i < 3; ++i)
        handle_input(game_);
    EXPECT_EQ(game_->lives, 6);

    fake::hold_action(ACTION_NEXT_LEVEL);
    for (int i = 0; i < 3; ++i)
        handle_input(game_);
    EXPECT_EQ(game_->level, 3);
    // level_done is a flag and not a count, so three calls still leave it at 1.
    EXPECT_EQ(game_->level_done, 1);
}

// The third frame polls the key at x 95, where up is closed, and then steps to x 100. The fourth
// polls it at the crossing, turns, and steps up to y 95, so the turn loses no frame and skips no
// pixel.
TEST_F(PlayerTest, UpHeldBetweenGridPointsTurnsAtTheNextOne)
{
    put_player(85, 100, DIR_RIGHT);
    fake::hold_action(ACTION_UP);
    const struct {
        std::int32_t x, y;
    } path[] = {{90, 100}, {95, 100}, {100, 100}, {100, 95}, {100, 90}};
    for (const auto &p : path) {
        frame();
        EXPECT_EQ(player().x, p.x);
        EXPECT_EQ(player().y, p.y);
    }
}

TEST_F(PlayerTest, StopsInFrontOfAWallAndSetsOffWhenAnOpenWayIsHeld)
{
    put_player(120, 100, DIR_UP);  // wall above
    // One action for each frame() below. The first is no key at all, so the stop comes from
    // move_player finding the wall and not from input.
    fake::script_actions({ACTION_NONE, ACTION_UP, ACTION_RIGHT});
    frame();
    EXPECT_EQ(player().dir, DIR_NONE);
    EXPECT_EQ(player().x, 120);
    EXPECT_EQ(player().y, 100);
    frame();  // holding the key toward the wall changes nothing
    EXPECT_EQ(player().dir, DIR_NONE);
    EXPECT_EQ(player().y, 100);
    frame();  // an open way sets off in the same frame
    EXPECT_EQ(player().dir, DIR_RIGHT);
    EXPECT_EQ(player().x, 125);
}

// x 600 is the same place as x 0 but is kept as a value of its own: going right the steps are 595,
// 600, 5, and going left 5, 0, 595. Code that reads a position must therefore accept both 0 and
// the full extent, as the exits test does.
TEST_F(PlayerTest, WrapsAtEachEdgeThroughTheExtentItself)
{
    const struct {
        std::int32_t x, y, dir;
        std::int32_t seq[3];
        bool along_x;
    } cases[] = {
        {590, 100, DIR_RIGHT, {595, 600, 5}, true},
        {10, 100, DIR_LEFT, {5, 0, 595}, true},
        {100, 390, DIR_DOWN, {395, 400, 5}, false},
        {100, 10, DIR_UP, {5, 0, 395}, false},
    };
    for (const auto &c : cases) {
        put_player(c.x, c.y, c.dir);
        // The player is not put back between steps, so each expected value builds on the step
        // before it.
        for (std::int32_t want : c.seq) {
            move_player(game_, &player());
            EXPECT_EQ(c.along_x ? player().x : player().y, want) << "from " << c.x << "," << c.y;
            // The coordinate across the direction of travel must not drift while the other one
            // wraps.
            EXPECT_EQ(c.along_x ? player().y : player().x, c.along_x ? c.y : c.x);
            EXPECT_EQ(player().dir, c.dir);
        }
    }
}

// The centre is 10 pixels in from the position, so its cell is (x + 10) / 20 rounded down. Going
// right, x 5 gives column 0 and x 10 gives column 1. Going left, x 10 still gives column 1 and x 5
// gives column 0, one step later.
TEST_F(PlayerTest, EatsTheDotUnderItsCentre)
{
    // Right from x 0 the next cell's dot goes at x 10; left from x 20 at x 5.
    // The same holds down and up column 5.
    const struct {
        std::int32_t x, y, dir;
        int empty_col, empty_row, eaten_col, eaten_row;
        std::int32_t scores[3];
    } cases[] = {
        {0, 100, DIR_RIGHT, 0, 5, 1, 5, {0, 10, 10}},
        {20, 100, DIR_LEFT, 1, 5, 0, 5, {0, 0, 10}},
        {100, 80, DIR_DOWN, 5, 4, 5, 5, {0, 10, 10}},
        {100, 100, DIR_UP, 5, 5, 5, 4, {0, 0, 10}},
    };
    for (const auto &c : cases) {
        // Puts back the dots eaten by the previous case; without it the count of 47 would hold for
        // the first case alone.
        set_maze(CROSS_MAP);
        // The first step leaves the centre in the start cell, so a dot there would score at once
        // and spoil the expected 0.
        game_->maze[c.empty_row][c.empty_col] = CELL_EMPTY;
        game_->score = 0;
        put_player(c.x, c.y, c.dir);
        for (std::int32_t want : c.scores) {
            move_player(game_, &player());
            EXPECT_EQ(game_->score, want) << "from " << c.x << "," << c.y << " at "
                                          << player().x << "," << player().y;
        }
        EXPECT_EQ(game_->maze[c.eaten_row][c.eaten_col], CELL_EMPTY);
        EXPECT_EQ(count_dots(game_), 47) << "49 dots, less the start cell and the one eaten";
    }
    EXPECT_TRUE(fake::delays().empty());
    EXPECT_EQ(game_->level_done, 0);
}

// The last dot brings its own 10 points and 1000 more: 100 + 10 + 1000 = 1110. The level goes up,
// level_done is set and one delay of 500 is asked for, all within the same move_player call.
TEST_F(PlayerTest, TheLastDotClearsTheMaze)
{
    // One dot left at (1, 5); a power pellet left elsewhere does not count.
    for (int r = 0; r < PLAYFIELD_ROWS; ++r)
        for (int c = 0; c < PLAYFIELD_COLS; ++c)
            if (game_->maze[r][c] == CELL_DOT)
                game_->maze[r][c] = CELL_EMPTY;
    game_->maze[5][1] = CELL_DOT;
    game_->maze[5][20] = CELL_PELLET;
    game_->score = 100;
    game_->level = 2;
    put_player(0, 100, DIR_RIGHT);

    // At x 5 the centre is still in column 0, so nothing is eaten and nothing may be finished yet.
    move_player(game_, &player());
    EXPECT_EQ(game_->score, 100);
    EXPECT_TRUE(fake::delays().empty());

    move_player(game_, &player());
    EXPECT_EQ(game_->score, 1110);
    EXPECT_EQ(game_->level, 3);
    EXPECT_EQ(game_->level_done, 1);
    EXPECT_EQ(fake::delays(), std::vector<int>{500});
    EXPECT_EQ(count_dots(game_), 0);
}

// The pellet is eaten on the second step, at x 10. A timer of 1 still earns 250 then, so
// move_player itself does not run the timer down.
TEST_F(PlayerTest, APowerPelletFrightensTheHuntingGhosts)
{
    const struct {
        std::int32_t timer, points;
    } cases[] = {
        {0, 50},
        {1, 250},  // the timer still running: 250, and it starts again in full
        {7, 250},
    };
    for (const auto &c : cases) {
        set_maze(CROSS_MAP);
        game_->maze[5][0] = CELL_EMPTY;
        game_->maze[5][1] = CELL_PELLET;
        game_->score = 0;
        game_->fright_timer = c.timer;
        // Hunting ghosts stand at both ends of the array, so a loop that stopped short would show.
        // The other two must keep their states.
        const std::int32_t before[GHOST_COUNT] = {GHOST_HUNTING, GHOST_FRIGHTENED, GHOST_EYES,
                                                  GHOST_HUNTING};
        for (int i = 0; i < GHOST_COUNT; ++i)
            game_->ghosts[i].state = before[i];
        put_player(0, 100, DIR_RIGHT);
        move_player(game_, &player());
        move_player(game_, &player());
        EXPECT_EQ(game_->score, c.points) << "timer " << c.timer;
        EXPECT_EQ(game_->fright_timer, 200) << "timer " << c.timer;
        EXPECT_EQ(game_->maze[5][1], CELL_EMPTY);
        EXPECT_EQ(game_->ghosts[0].state, GHOST_FRIGHTENED);
        EXPECT_EQ(game_->ghosts[1].state, GHOST_FRIGHTENED);
        EXPECT_EQ(game_->ghosts[2].state, GHOST_EYES);
        EXPECT_EQ(game_->ghosts[3].state, GHOST_FRIGHTENED);
    }
    // The dots left in the corridors keep the level open, and unlike the last dot a pellet asks
    // for no delay.
    EXPECT_EQ(game_->level_done, 0);
    EXPECT_TRUE(fake::delays().empty());
}

}  // namespace
