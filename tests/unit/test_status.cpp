// The status row and the attract-screen scores: digits right-aligned, life
// icons, the level number, the extra life, and the TOP and YOU labels.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "draw/canvas.h"
#include "draw/images.h"
#include "draw/status.h"
#include "game/game.h"
#include "tests/canvas_fixture.h"
#include "tests/fake_gfx.h"

namespace {

// Sixty 10-pixel slots across a row of tiles: a digit, L for a life icon,
// . for black, ? for anything else.
using Slots = std::vector<std::pair<int, char>>;  // (x, what)

// Dividing x by 10 gives the index, so {580, '1'} lands at 58; x must stay within 0 to 599.
std::string row_of(const Slots &slots)
{
    std::string row(60, '.');
    for (const auto &s : slots)
        row[static_cast<std::size_t>(s.first / 10)] = s.second;
    return row;
}

class Status : public CanvasFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before game is written to. One life draws no icon and level 0
        // shows as 1.
        CanvasFixture::SetUp();
        game->lives = 1;
        game->level = 0;
    }

    // What each 10 x 10 square of the tile row at y shows.
    std::string tiles_at(int y) const
    {
        std::string row;
        for (int x = 0; x < 600; x += 10) {
            char what = '?';
            bool black = true;
            for (int i = 0; i < 10; ++i)
                for (int j = 0; j < 10; ++j)
                    black = black && game->canvas[y + i][x + j] == 0;
            // A square that is neither black nor a known tile stays ?, so a stray or partly drawn
            // tile fails the comparison.
            if (black)
                what = '.';
            else if (square_is(img::life_icon, 10, x, y))
                what = 'L';
            for (int d = 0; d < 10; ++d)
                if (square_is(img::digits + d * img::TILE_BYTES, 10, x, y))
                    what = static_cast<char>('0' + d);
            row += what;
        }
        return row;
    }
};

// Score digits end at x = 60 and only seven fit, so 12345678 loses its leading 1. Icons number
// lives - 1 and start at x = 80. The level shows as level + 1, ending at x = 580: level 122 puts
// 1, 2, 3 at 560, 570, 580.
TEST_F(Status, ShowsScoreLivesAndLevel)
{
    struct Case {
        std::int32_t score, lives, level;
        Slots shows;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, 0, {{580, '1'}}},
        {10, 3, 0, {{50, '1'}, {60, '0'}, {80, 'L'}, {90, 'L'}, {580, '1'}}},
        {7, 2, 9, {{60, '7'}, {80, 'L'}, {570, '1'}, {580, '0'}}},
        {1234567, 1, 122,
         {{0, '1'}, {10, '2'}, {20, '3'}, {30, '4'}, {40, '5'}, {50, '6'}, {60, '7'},
          {560, '1'}, {570, '2'}, {580, '3'}}},
        {12345678, 1, 0,
         {{0, '2'}, {10, '3'}, {20, '4'}, {30, '5'}, {40, '6'}, {50, '7'}, {60, '8'}, {580, '1'}}},
        {-40, 1, 0, {{580, '1'}}},  // a score below zero has no digits
    };
    // clang-format on
    for (const Case &c : cases) {
        // Equal scores cross no 10000 boundary; going from 7 to 1234567 would otherwise award a
        // life and add an icon.
        game->score = game->last_score = c.score;
        game->lives = c.lives;
        game->level = c.level;
        clear_canvas(game);
        draw_status(game);
        EXPECT_EQ(tiles_at(0), row_of(c.shows)) << "score " << c.score;
    }
}

TEST_F(Status, ManyLivesRunRightUnderTheLevelNumber)
{
    Slots many;
    // Even 60 lives ask for 59 icons, more than the 52 slots from x = 80 on, and the level number
    // wins at 580.
    for (int x = 80; x < 600; x += 10)
        many.push_back({x, x == 580 ? '1' : 'L'});
    for (std::int32_t lives : {60, 100, INT32_MAX}) {
        game->lives = lives;
        clear_canvas(game);
        draw_status(game);
        EXPECT_EQ(tiles_at(0), row_of(many)) << lives << " lives";
        EXPECT_EQ(game->lives, lives);
    }
}

TEST_F(Status, TilesReplaceWhatLiesBeneathOnly)
{
    // On a canvas of ones, a tile's black pixels must show up as 0 and everything outside it must
    // stay 1.
    for (int y = 0; y < PLAYFIELD_HEIGHT; ++y)
        for (int x = 0; x < PLAYFIELD_WIDTH; ++x)
            game->canvas[y][x] = 1;
    draw_status(game);  // score 0, one life: just the level number
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < PLAYFIELD_WIDTH; ++x) {
            const bool under_level = y < 10 && x >= 580 && x < 590;
            // Digit 1 starts at byte 100, so pixel (583, 2) must equal digits[100 + 20 + 3].
            ASSERT_EQ(game->canvas[y][x], under_level ? img::digits[100 + y * 10 + x - 580] : 1)
                << x << "," << y;
        }
}

// The score must enter a new 10000 step: 10000 to 10010 stays in one, and 9990 to 30010 enters
// three yet gives one life.
TEST_F(Status, ExtraLifeOncePerCrossing)
{
    struct Case {
        std::int32_t last_score, score, lives, lives_after;
    };
    // clang-format off
    const Case cases[] = {
        {9990, 10000, 3, 4}, {9990, 30010, 3, 4}, {0, 9999, 3, 3},
        {10000, 10010, 2, 2}, {19990, 20000, 0, 1}, {0, 0, 3, 3},
    };
    // clang-format on
    for (const Case &c : cases) {
        game->last_score = c.last_score;
        game->score = c.score;
        game->lives = c.lives;
        draw_status(game);
        EXPECT_EQ(game->lives, c.lives_after) << c.last_score << " -> " << c.score;
        // Drawing brings last_score up to score, which keeps the next draw from awarding again.
        EXPECT_EQ(game->last_score, c.score);
    }
}

// The life is added before the icons are drawn: 2 becomes 3, so two icons show after the same
// call.
TEST_F(Status, AwardedLifeShowsThatFrameAndOnlyOnce)
{
    game->last_score = 9990;
    game->score = 10000;
    game->lives = 2;
    draw_status(game);
    // clang-format off
    const Slots shows = {{20, '1'}, {30, '0'}, {40, '0'}, {50, '0'}, {60, '0'},
                         {80, 'L'}, {90, 'L'}, {580, '1'}};
    // clang-format on
    EXPECT_EQ(tiles_at(0), row_of(shows));
    clear_canvas(game);
    draw_status(game);
    EXPECT_EQ(game->lives, 3);
    EXPECT_EQ(tiles_at(0), row_of(shows));
}

TEST_F(Status, AwardIgnoresGameOver)
{
    // Crossing 10000 raises lives from 0 to 1 even with game_over set, and the flag stays set.
    game->game_over = 1;
    game->lives = 0;
    game->last_score = 9990;
    game->score = 10020;
    draw_status(game);
    EXPECT_EQ(game->lives, 1);
    EXPECT_EQ(game->game_over, 1);
}

// The sum of the bytes equals the number of lit pixels as long as each byte is 0 or 1.
int sprite_lit(const unsigned char *sprite)
{
    int n = 0;
    for (int k = 0; k < img::SPRITE_BYTES; ++k)
        n += sprite[k];
    return n;
}

TEST_F(Status, FirstAttractScreenShowsOnlyTheLabels)
{
    game->score = 0;
    game->high_score = 0;
    draw_scores(game);
    // A total equal to the two labels leaves no room for digits, so zero scores must draw none.
    EXPECT_EQ(lit(), sprite_lit(img::label_top) + sprite_lit(img::label_you));
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            ASSERT_EQ(game->canvas[i][320 + j], img::label_top[i * 20 + j]) << j << "," << i;
            ASSERT_EQ(game->canvas[i][90 + j], img::label_you[i * 20 + j]) << j << "," << i;
        }
}

TEST_F(Status, AttractScoresSitUnderTheirLabels)
{
    game->high_score = 120;
    game->score = 5;
    draw_scores(game);
    // The scores start at y = 20, just below the 20-pixel labels, and end at x = 100 and x = 330.
    EXPECT_EQ(tiles_at(20), row_of({{100, '5'}, {310, '1'}, {320, '2'}, {330, '0'}}));
}

}  // namespace
