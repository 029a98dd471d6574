// The ghosts: where they decide, the chooser and its draws, the gate rule,
// the eyes going home, stepping and wrapping, and contact with the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "game/ghost.h"
#include "tests/fake_gfx.h"
#include "tests/rules_game.h"
#include "tests/scripted_random.h"

namespace {

// Little places to put a ghost, by cell (column, row) and pixel:
//   corridor  (4, 1)  (80, 20)   left and right open
//   junction  (4, 4)  (80, 80)   all four open
//   tee       (10, 4) (200, 80)  left, right and down open
//   bend      (16, 4) (320, 80)  left and up open
//   dead end  (20, 4) (400, 80)  only left open
//   box       (24, 4) (480, 80)  nothing open
//   the house: gate cells in columns 13-17 of rows 9-11, open cells beside row 10
//   row 15 is open from edge to edge.
// clang-format off
const char *const GHOST_MAP[PLAYFIELD_ROWS] = {
    "##############################", "#........#####################",
    "##############################", "####.###########.#############",
    "###...###...###..##..###.#####", "####.#####.###################",
    "##############################", "##############################",
    "##############################", "#############=====############",
    "###########..=====..##########", "#############=====############",
    "##############################", "##############################",
    "##############################", "..............................",
    "##############################", "##############################",
    "##############################", "##############################",
};
// clang-format on

// Every cell open, so a ghost anywhere has four exits.
// clang-format off
const char *const OPEN_MAP[PLAYFIELD_ROWS] = {
    "..............................", "..............................",
    "..............................", "..............................",
    "..............................", "..............................",
    "..............................", "..............................",
    "..............................", "..............................",
    "..............................", "..............................",
    "..............................", "..............................",
    "..............................", "..............................",
    "..............................", "..............................",
    "..............................", "..............................",
};
// clang-format on

// The pick's draw for each direction: remainder 0 left, 1 up, 2 down, 3 right.
int pick_code(std::int32_t dir)
{
    switch (dir) {
    case DIR_LEFT: return 0;
    case DIR_UP: return 1;
    case DIR_DOWN: return 2;
    default: return 3;
    }
}

// Pick draws offering every other direction first, then the wanted one.
std::vector<int> picks_ending_in(std::int32_t dir)
{
    std::vector<int> out;
    for (std::int32_t d : {DIR_LEFT, DIR_RIGHT, DIR_UP, DIR_DOWN})
        if (d != dir)
            out.push_back(pick_code(d));
    out.push_back(pick_code(dir));
    return out;
}

std::vector<int> concat(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class GhostTest : public testing::Test {
protected:
    void SetUp() override { game_ = new_rules_game(GHOST_MAP, 560, 300); }
    void TearDown() override { delete_rules_game(game_); }
    void set_maze(const char *const rows[PLAYFIELD_ROWS]) { set_maze_rows(game_, rows); }
    Ghost *put_ghost(std::int32_t x, std::int32_t y, std::int32_t dir,
                     std::int32_t state = GHOST_HUNTING, std::int32_t speed = 5)
    {
        Ghost *g = &game_->ghosts[0];
        g->x = x;
        g->y = y;
        g->dir = dir;
        g->state = state;
        g->speed = speed;
        return g;
    }
    void put_player(std::int32_t x, std::int32_t y)
    {
        game_->player.x = x;
        game_->player.y = y;
    }

    Game *game_ = nullptr;
};

TEST(CountBits, CountsTheLowSixteenBits)
{
    // clang-format off
    const struct {
        std::int32_t value, bits;
    } cases[] = {{0, 0}, {1, 1}, {5, 2}, {15, 4}, {0xFFFF, 16}, {0x10000, 0}, {0x1FFFF, 16},
                 {0x7FFFFFFF, 16}, {0x12340003, 2}};
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(count_bits(c.value), c.bits) << c.value;
}

TEST_F(GhostTest, ExitsAreTheOpenNeighboursGatesNotIncluded)
{
    // clang-format off
    const struct {
        std::int32_t x, y, exits;
    } cases[] = {
        {80, 20, DIR_LEFT | DIR_RIGHT},
        {80, 80, DIR_LEFT | DIR_RIGHT | DIR_UP | DIR_DOWN},
        {200, 80, DIR_LEFT | DIR_RIGHT | DIR_DOWN},
        {320, 80, DIR_LEFT | DIR_UP},
        {400, 80, DIR_LEFT},
        {480, 80, DIR_NONE},
        {240, 200, DIR_LEFT},   // the gate cell on its right is closed
        {85, 20, DIR_LEFT | DIR_RIGHT},
        {600, 300, DIR_LEFT | DIR_RIGHT},  // x 600 looks like x 0
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(ghost_exits(game_, put_ghost(c.x, c.y, DIR_NONE)), c.exits) << c.x << "," << c.y;
}

TEST_F(GhostTest, KeepTestDependsOnTheNumberOfExits)
{
    // Moving right, the target straight to the left: a failed keep test reverses.
    const struct {
        const char *place;
        std::int32_t x, y;
        std::vector<int> draws;
        std::int32_t dir;
    } cases[] = {
        {"corridor", 80, 20, {89}, DIR_RIGHT},
        {"corridor", 80, 20, {189}, DIR_RIGHT},
        {"corridor", 80, 20, {90, 1, 0}, DIR_LEFT},
        {"corridor", 80, 20, {199, 1, 0}, DIR_LEFT},
        {"junction", 80, 80, {59}, DIR_RIGHT},
        {"junction", 80, 80, {60, 1, 0}, DIR_LEFT},
        {"junction", 80, 80, {89, 1, 0}, DIR_LEFT},
        {"tee", 200, 80, {59}, DIR_RIGHT},
        {"tee", 200, 80, {160, 1, 0}, DIR_LEFT},
    };
    for (const auto &c : cases) {
        Ghost *g = put_ghost(c.x, c.y, DIR_RIGHT);
        draws::script(c.draws);
        choose_direction(game_, g, 0, c.y);
        EXPECT_EQ(g->dir, c.dir) << c.place << " first draw " << c.draws[0];
        EXPECT_EQ(draws::remaining(), 0) << c.place << " first draw " << c.draws[0];
    }
}

TEST_F(GhostTest, NoKeepDrawAtABend)
{
    // Right is closed at the bend: the first draw is the one-in-16 draw.
    Ghost *g = put_ghost(320, 80, DIR_RIGHT);
    draws::script({1, pick_code(DIR_UP)});
    choose_direction(game_, g, 320, 0);
    EXPECT_EQ(g->dir, DIR_UP);
    EXPECT_EQ(draws::remaining(), 0);
}

TEST_F(GhostTest, CarriesOnWhenNoOpenWayLeadsToTheTarget)
{
    // The target lies straight above the corridor, and up is closed.
    Ghost *g = put_ghost(80, 20, DIR_RIGHT);
    draws::script({90, 1});
    choose_direction(game_, g, 80, 0);
    EXPECT_EQ(g->dir, DIR_RIGHT);
    EXPECT_EQ(draws::remaining(), 0);
}

TEST_F(GhostTest, LeavesADeadEndTheWayItCame)
{
    // Target beyond the wall on the right: no keep draw, no way toward it.
    Ghost *g = put_ghost(400, 80, DIR_RIGHT);
    draws::script({1, pick_code(DIR_RIGHT), pick_code(DIR_UP), pick_code(DIR_LEFT)});
    choose_direction(game_, g, 500, 80);
    EXPECT_EQ(g->dir, DIR_LEFT);
    EXPECT_EQ(draws::remaining(), 0);
}

TEST_F(GhostTest, OneDrawInSixteenIgnoresTheTarget)
{
    // In the corridor moving right, target to the left. When the low four bits
    // of the second draw are 0 the pick may take right; otherwise only left.
    const struct {
        int draw;
        std::int32_t dir;
    } cases[] = {{16, DIR_RIGHT}, {0, DIR_RIGHT}, {48, DIR_RIGHT}, {17, DIR_LEFT}, {8, DIR_LEFT}};
    for (const auto &c : cases) {
        Ghost *g = put_ghost(80, 20, DIR_RIGHT);
        draws::script({90, c.draw, pick_code(DIR_UP), pick_code(DIR_RIGHT), pick_code(DIR_LEFT)});
        choose_direction(game_, g, 0, 20);
        EXPECT_EQ(g->dir, c.dir) << "draw " << c.draw;
    }
}

TEST_F(GhostTest, PickMapsRemaindersOfFour)
{
    // clang-format off
    const struct {
        int draw;
        std::int32_t dir;
    } cases[] = {{0, DIR_LEFT}, {1, DIR_UP}, {2, DIR_DOWN}, {3, DIR_RIGHT},
                 {4, DIR_LEFT}, {7, DIR_RIGHT}, {101, DIR_UP}, {1002, DIR_DOWN}};
    // clang-format on
    for (const auto &c : cases) {
        Ghost *g = put_ghost(80, 80, DIR_NONE);  // at the junction, no keep test
        draws::script({16, c.draw});
        choose_direction(game_, g, 80, 80);
        EXPECT_EQ(g->dir, c.dir) << "draw " << c.draw;
        EXPECT_EQ(draws::remaining(), 0);
    }
}

TEST_F(GhostTest, NoWayToGoEndsTheProgram)
{
    Ghost *g = put_ghost(480, 80, DIR_RIGHT);
    draws::script({1});
    testing::internal::CaptureStdout();
    move_ghost(game_, g);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No way to go error\n");
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(g->dir, DIR_NONE);
    EXPECT_EQ(g->x, 480);
    EXPECT_EQ(g->y, 80);
    EXPECT_EQ(draws::remaining(), 0);
}

TEST_F(GhostTest, DecidesOnlyAtGridPointsOrWhenStill)
{
    // Between grid points nothing is decided, not even the end of the fright.
    game_->fright_timer = 0;
    Ghost *g = put_ghost(305, 300, DIR_LEFT, GHOST_FRIGHTENED);
    put_player(0, 300);
    steer_ghost(game_, g);
    EXPECT_EQ(g->dir, DIR_LEFT);
    EXPECT_EQ(g->state, GHOST_FRIGHTENED);
    EXPECT_EQ(draws::taken(), 0);

    // Still, it decides wherever it stands.
    g = put_ghost(85, 20, DIR_NONE);
    put_player(0, 20);
    draws::script({1, pick_code(DIR_LEFT)});
    steer_ghost(game_, g);
    EXPECT_EQ(g->dir, DIR_LEFT);
    EXPECT_EQ(draws::remaining(), 0);
}

TEST_F(GhostTest, GateRuleGoesByRowTwoHundredAndColumnThreeTwenty)
{
    // clang-format off
    const struct {
        std::int32_t x, y, state, dir;
    } cases[] = {
        {300, 200, GHOST_HUNTING, DIR_LEFT},   {320, 200, GHOST_HUNTING, DIR_RIGHT},
        {260, 200, GHOST_HUNTING, DIR_LEFT},   {340, 200, GHOST_HUNTING, DIR_RIGHT},
        {300, 180, GHOST_HUNTING, DIR_DOWN},   {300, 220, GHOST_HUNTING, DIR_UP},
        {320, 180, GHOST_FRIGHTENED, DIR_DOWN}, {260, 220, GHOST_FRIGHTENED, DIR_UP},
    };
    // clang-format on
    game_->fright_timer = 0;  // a frightened ghost on the gates stays frightened
    for (const auto &c : cases) {
        Ghost *g = put_ghost(c.x, c.y, DIR_NONE, c.state);
        steer_ghost(game_, g);
        EXPECT_EQ(g->dir, c.dir) << c.x << "," << c.y;
        EXPECT_EQ(g->state, c.state) << c.x << "," << c.y;
    }
    EXPECT_EQ(draws::taken(), 0);
}

TEST_F(GhostTest, GateRuleIgnoresWalls)
{
    game_->maze[4][24] = CELL_GATE;  // the box, walled all round
    Ghost *g = put_ghost(480, 80, DIR_UP);
    steer_ghost(game_, g);
    EXPECT_EQ(g->dir, DIR_DOWN);
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(draws::taken(), 0);
}

TEST_F(GhostTest, EyesArriveOnAGateCell)
{
    Ghost *g = put_ghost(260, 200, DIR_RIGHT, GHOST_EYES);
    steer_ghost(game_, g);
    EXPECT_EQ(g->state, GHOST_HUNTING);
    EXPECT_EQ(g->dir, DIR_RIGHT);
    EXPECT_EQ(draws::taken(), 0);
}

TEST_F(GhostTest, EyesProbeForGatesLeftRightUpDown)
{
    const struct {
        bool left, right, up, down;
        std::int32_t dir;
    } cases[] = {
        {true, true, true, true, DIR_LEFT},
        {false, true, true, true, DIR_RIGHT},
        {false, false, true, true, DIR_UP},
        {false, false, false, true, DIR_DOWN},
    };
    for (const auto &c : cases) {
        set_maze(GHOST_MAP);
        game_->maze[4][23] = c.left ? CELL_GATE : CELL_WALL;
        game_->maze[4][25] = c.right ? CELL_GATE : CELL_WALL;
        game_->maze[3][24] = c.up ? CELL_GATE : CELL_WALL;
        game_->maze[5][24] = c.down ? CELL_GATE : CELL_WALL;
        Ghost *g = put_ghost(480, 80, DIR_NONE, GHOST_EYES);
        steer_ghost(game_, g);
        EXPECT_EQ(g->dir, c.dir);
        EXPECT_EQ(g->state, GHOST_EYES);
    }
    EXPECT_EQ(draws::taken(), 0);
    EXPECT_EQ(quit, 0);
}

TEST_F(GhostTest, EyesWithNoGateBesideThemHeadHome)
{
    Ghost *g = put_ghost(80, 80, DIR_NONE, GHOST_EYES);  // the junction
    g->home_x = 80;
    g->home_y = 200;  // straight below
    put_player(0, 0);
    draws::script(concat({1}, picks_ending_in(DIR_DOWN)));
    steer_ghost(game_, g);
    EXPECT_EQ(g->dir, DIR_DOWN);
    EXPECT_EQ(g->state, GHOST_EYES);
    EXPECT_EQ(draws::remaining(), 0);
}

TEST_F(GhostTest, FrightenedGhostsFleeToTheFarSideOfThePlayfield)
{
    // Each ghost stands level with the fleeing point on one axis, so only one
    // direction leads there and the pick must run through to it.
    // clang-format off
    const struct {
        std::int32_t px, py, gx, gy, dir;
    } cases[] = {
        {0, 0, 300, 100, DIR_DOWN},      // toward (300, 200)
        {0, 0, 100, 200, DIR_RIGHT},
        {400, 300, 100, 300, DIR_UP},    // toward (100, 100)
        {400, 300, 300, 100, DIR_LEFT},
        {600, 400, 300, 100, DIR_DOWN},  // the extent counts as 0
    };
    // clang-format on
    set_maze(OPEN_MAP);
    game_->fright_timer = 5;
    for (const auto &c : cases) {
        put_player(c.px, c.py);
        Ghost *g = put_ghost(c.gx, c.gy, DIR_NONE, GHOST_FRIGHTENED);
        draws::script(concat({1}, picks_ending_in(c.dir)));
        steer_ghost(game_, g);
        EXPECT_EQ(g->dir, c.dir) << "player " << c.px << "," << c.py;
        EXPECT_EQ(g->state, GHOST_FRIGHTENED);
        EXPECT_EQ(draws::remaining(), 0) << "player " << c.px << "," << c.py;
    }
}

TEST_F(GhostTest, FrightEndsAtTheFirstDecisionOffTheGates)
{
    set_maze(OPEN_MAP);
    game_->fright_timer = 0;
    put_player(300, 0);  // straight above; the fleeing point is straight below
    Ghost *g = put_ghost(300, 100, DIR_NONE, GHOST_FRIGHTENED);
    draws::script(concat({1}, picks_ending_in(DIR_UP)));
    steer_ghost(game_, g);
    EXPECT_EQ(g->state, GHOST_HUNTING);
    EXPECT_EQ(g->dir, DIR_UP);
    EXPECT_EQ(draws::remaining(), 0);
}

TEST_F(GhostTest, HuntingTargetIsNotShortenedByTheWrap)
{
    // The player is 40 pixels away across the left edge, 520 the plain way.
    set_maze(OPEN_MAP);
    put_player(560, 300);
    Ghost *g = put_ghost(40, 300, DIR_NONE);
    draws::script(concat({1}, picks_ending_in(DIR_RIGHT)));
    steer_ghost(game_, g);
    EXPECT_EQ(g->dir, DIR_RIGHT);
    EXPECT_EQ(draws::remaining(), 0);
}

TEST_F(GhostTest, StepsWrapThroughTheExtentItself)
{
    put_player(300, 0);
    Ghost *g = put_ghost(596, 300, DIR_RIGHT, GHOST_HUNTING, 4);
    move_ghost(game_, g);
    EXPECT_EQ(g->x, 600);
    EXPECT_EQ(draws::taken(), 0);
    EXPECT_EQ(ghost_exits(game_, g), DIR_LEFT | DIR_RIGHT);
    draws::script({0});  // kept at the grid point 600
    move_ghost(game_, g);
    EXPECT_EQ(g->x, 4);
    EXPECT_EQ(draws::remaining(), 0);

    g = put_ghost(0, 300, DIR_LEFT, GHOST_HUNTING, 4);
    draws::script({0});
    move_ghost(game_, g);
    EXPECT_EQ(g->x, 596);
    EXPECT_EQ(g->y, 300);
}

TEST_F(GhostTest, ContactWithinNinePixelsWithoutWrap)
{
    // clang-format off
    const struct {
        std::int32_t gx, gy, px, py;
        bool touch;
    } cases[] = {
        {100, 100, 109, 109, true}, {100, 100, 91, 91, true}, {100, 100, 109, 91, true},
        {100, 100, 100, 100, true}, {100, 100, 110, 100, false}, {100, 100, 100, 110, false},
        {100, 100, 90, 100, false}, {100, 100, 100, 90, false}, {0, 300, 595, 300, false},
        {595, 300, 0, 300, false},  {300, 0, 300, 395, false},
    };
    // clang-format on
    for (const auto &c : cases) {
        fake::reset();
        game_->lives = 3;
        Ghost *g = put_ghost(c.gx, c.gy, DIR_NONE);
        put_player(c.px, c.py);
        check_collision(game_, g, &game_->player);
        EXPECT_EQ(game_->lives, c.touch ? 2 : 3) << c.gx << "," << c.gy << " vs " << c.px << "," << c.py;
        EXPECT_EQ(fake::delays().size(), c.touch ? 1u : 0u);
    }
}

TEST_F(GhostTest, EatenGhostsScoreByTheEyesOut)
{
    const std::int32_t points[GHOST_COUNT] = {200, 400, 800, 1600};
    for (int others = 0; others < GHOST_COUNT; ++others) {
        reset_actors(game_);
        for (int i = 1; i <= others; ++i)
            game_->ghosts[i].state = GHOST_EYES;
        game_->score = 10;
        put_player(100, 100);
        Ghost *g = put_ghost(105, 100, DIR_RIGHT, GHOST_FRIGHTENED);
        check_collision(game_, g, &game_->player);
        EXPECT_EQ(g->state, GHOST_EYES);
        EXPECT_EQ(game_->score, 10 + points[others]) << others << " eyes out before";
        EXPECT_EQ(game_->lives, 3);
    }
    EXPECT_TRUE(fake::delays().empty());
}

TEST_F(GhostTest, TouchingEyesDoesNothing)
{
    put_player(100, 100);
    Ghost *g = put_ghost(100, 100, DIR_RIGHT, GHOST_EYES);
    game_->score = 30;
    check_collision(game_, g, &game_->player);
    EXPECT_EQ(g->state, GHOST_EYES);
    EXPECT_EQ(game_->score, 30);
    EXPECT_EQ(game_->lives, 3);
    EXPECT_EQ(g->x, 100);
    EXPECT_TRUE(fake::delays().empty());
}

TEST_F(GhostTest, AHuntingGhostCostsALifeAndSendsEveryoneHome)
{
    const struct {
        std::int32_t lives_before, lives_after, game_over;
    } cases[] = {{3, 2, 0}, {1, 0, 1}};
    for (const auto &c : cases) {
        fake::reset();
        game_->game_over = 0;
        game_->lives = c.lives_before;
        game_->fright_timer = 50;
        for (Ghost &other : game_->ghosts) {
            other.state = GHOST_FRIGHTENED;
            other.dir = DIR_UP;
            other.x += 5;
        }
        put_player(200, 300);
        game_->player.dir = DIR_DOWN;
        Ghost *g = put_ghost(205, 300, DIR_LEFT, GHOST_HUNTING);
        check_collision(game_, g, &game_->player);
        EXPECT_EQ(game_->lives, c.lives_after);
        EXPECT_EQ(game_->game_over, c.game_over);
        EXPECT_EQ(fake::delays(), std::vector<int>{1000});
        EXPECT_EQ(game_->fright_timer, 50);  // the timer runs on
        EXPECT_EQ(game_->player.x, 560);
        EXPECT_EQ(game_->player.y, 300);
        EXPECT_EQ(game_->player.dir, DIR_LEFT);
        for (const Ghost &other : game_->ghosts) {
            EXPECT_EQ(other.state, GHOST_HUNTING);
            EXPECT_EQ(other.dir, DIR_NONE);
            EXPECT_EQ(other.x, other.home_x);
            EXPECT_EQ(other.y, other.home_y);
        }
    }
}

TEST_F(GhostTest, ContactIsTestedAfterTheGhostsStep)
{
    put_player(119, 300);
    Ghost *g = put_ghost(105, 300, DIR_RIGHT);  // 14 apart before the step, 9 after
    move_ghost(game_, g);
    EXPECT_EQ(game_->lives, 2);
    EXPECT_EQ(fake::delays(), std::vector<int>{1000});
}

}  // namespace
