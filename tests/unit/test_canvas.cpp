// The pixel canvas: stamping with OR and mirrors, tiles that copy black too,
// clipping at the edges, and the flush that sends only what changed.
#include <gtest/gtest.h>

#include <vector>

#include "draw/canvas.h"
#include "game/game.h"
#include "tests/canvas_fixture.h"
#include "tests/fake_gfx.h"

namespace {

// Draws into game->canvas, directly or through the stamping and tile calls, and compares the
// result with pixels worked out separately. Drawing tests look at the canvas itself; flush tests
// look at game->shown, the fake window's pixels and its record of calls. A flush exchanges canvas
// and shown, so a test that draws another frame has to clear or overwrite the canvas first,
// because it then holds an older picture. The canvas arrays are indexed [y][x], while the fake
// window takes (x, y).
constexpr int W = PLAYFIELD_WIDTH;
constexpr int H = PLAYFIELD_HEIGHT;

// A lopsided sprite: no mirror of it equals it, so a wrong mirror shows.
std::vector<unsigned char> lopsided_sprite()
{
    std::vector<unsigned char> s(400, 0);
    // Row 3, for example, lights columns 0, 5, 6, 7, 12 and 19: the left edge, the slanted line
    // where j / 2 is 3, and the columns where 9 + j divides by 7. Read backwards it gives 0, 7,
    // 12, 13, 14 and 19, so a left-right mirror cannot pass for the plain sprite.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            s[i * 20 + j] = (j == 0 || i == 0 || i == j / 2 || (i * 3 + j) % 7 == 0) ? 1 : 0;
    return s;
}

// A tile with black and white in every row and no symmetry.
std::vector<unsigned char> lopsided_tile()
{
    std::vector<unsigned char> t(100, 0);
    // Row 3 is white in columns 0 to 3 and 9 and black in 4 to 8. The black pixels matter as much
    // as the white ones, since they show whether a tile overwrites what lies under it.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            t[i * 10 + j] = (j <= i || j == 9) ? 1 : 0;
    return t;
}

class Canvas : public CanvasFixture {
protected:
    // True when every window pixel equals the shown canvas.
    bool window_matches_shown() const
    {
        // The shown byte is reduced to 0 or 1 before comparing, so any nonzero byte counts as
        // white.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (fake::pixel(x, y) != (game->shown[y][x] ? 1 : 0))
                    return false;
        return true;
    }
};

// Where each canvas pixel comes from, worked backwards from the target.
struct Stamp {
    int x, y, mirror_lr, mirror_tb;
};

unsigned char expected_pixel(const std::vector<unsigned char> &s, const Stamp &st, int cx, int cy)
{
    return stamped_pixel(s.data(), st.x, st.y, st.mirror_lr, st.mirror_tb, cx, cy);
}

// The stamps sit on the limits of the 600 by 400 canvas. Unmirrored, x 590 keeps ten columns, -19
// keeps one, and 600 or a y of -20 keeps nothing. A mirrored sprite lands one pixel further on, so
// x 580 already loses column 0, x -20 still shows column 0 at canvas column 0, and x -21 shows
// nothing.
TEST_F(Canvas, StampsClippedAndMirroredAsWorkedBackwards)
{
    const std::vector<unsigned char> s = lopsided_sprite();
    // clang-format off
    const Stamp stamps[] = {
        {0, 0, 0, 0},       {590, 0, 0, 0},     {-5, 0, 0, 0},      {100, 100, 1, 0},
        {580, 100, 1, 0},   {-20, 50, 1, 0},    {100, 100, 0, 1},   {100, 380, 0, 1},
        {590, 390, 1, 1},   {-19, -19, 0, 0},   {0, -20, 0, 0},     {600, 0, 0, 0},
        {-21, 0, 1, 0},     {300, 399, 0, 0},
    };
    // clang-format on
    for (const Stamp &st : stamps) {
        // Stamping never removes white, so pixels left from the previous stamp would be counted as
        // wrong here.
        clear_canvas(game);
        stamp_sprite_flipped(game, s.data(), st.x, st.y, st.mirror_lr, st.mirror_tb);
        int wrong = 0;
        // The whole canvas is compared, not just the sprite's square, so a stray write elsewhere
        // is caught too. Counting first gives one message for each stamp instead of one for each
        // pixel.
        for (int cy = 0; cy < H; ++cy)
            for (int cx = 0; cx < W; ++cx)
                wrong += game->canvas[cy][cx] != expected_pixel(s, st, cx, cy);
        EXPECT_EQ(wrong, 0) << "stamp at " << st.x << "," << st.y << " mirrors " << st.mirror_lr
                            << st.mirror_tb;
    }
}

// One lit sprite byte shows exactly where it should land.
TEST_F(Canvas, MirroredColumnsLandOnePixelRight)
{
    struct Mark {
        int column;
        int x;
        int mirror_lr;
        int lands_at;  // -1: dropped
    };
    // clang-format off
    const Mark marks[] = {
        {0, 100, 1, 120}, {19, 100, 1, 101}, {0, 100, 0, 100}, {19, 100, 0, 119},
        {0, 580, 1, -1},  {1, 580, 1, 599},  {0, 590, 0, 590}, {10, 590, 0, -1},
        {4, -5, 0, -1},   {5, -5, 0, 0},
    };
    // clang-format on
    for (const Mark &m : marks) {
        std::vector<unsigned char> s(400, 0);
        // Sprite row 3 stamped at y 50 falls on canvas row 53, the row searched below.
        s[3 * 20 + m.column] = 1;
        clear_canvas(game);
        stamp_sprite_flipped(game, s.data(), m.x, 50, m.mirror_lr, 0);
        // When nothing is lit, at keeps -1, the same value the table uses for a dropped column.
        // The count catches a second lit pixel that at alone would hide.
        int lit = 0, at = -1;
        for (int x = 0; x < W; ++x)
            if (game->canvas[53][x]) {
                ++lit;
                at = x;
            }
        EXPECT_EQ(at, m.lands_at) << "column " << m.column << " at x " << m.x;
        EXPECT_EQ(lit, m.lands_at < 0 ? 0 : 1);
    }
}

// Mirrored row r lands at y + 20 - r. With y 200, row 0 goes to 220 and row 19 to 201, which
// leaves row 200 itself black.
TEST_F(Canvas, TopBottomMirrorPutsRowZeroTwentyBelow)
{
    std::vector<unsigned char> s(400, 0);
    s[0 * 20 + 7] = 1;
    s[19 * 20 + 7] = 1;
    stamp_sprite_flipped(game, s.data(), 100, 200, 0, 1);
    EXPECT_EQ(game->canvas[220][107], 1);
    EXPECT_EQ(game->canvas[201][107], 1);
    EXPECT_EQ(game->canvas[200][107], 0);
}

TEST_F(Canvas, StampingOnlyAddsWhite)
{
    const std::vector<unsigned char> s = lopsided_sprite();
    stamp_sprite(game, s.data(), 40, 40);
    std::vector<unsigned char> once;
    for (int y = 40; y < 60; ++y)
        once.insert(once.end(), game->canvas[y] + 40, game->canvas[y] + 60);
    // The same stamp again must change nothing. Adding the bytes would give 2 and toggling them
    // would give black, and either would make the copies differ.
    stamp_sprite(game, s.data(), 40, 40);
    std::vector<unsigned char> twice;
    for (int y = 40; y < 60; ++y)
        twice.insert(twice.end(), game->canvas[y] + 40, game->canvas[y] + 60);
    EXPECT_EQ(once, twice);

    // On a white ground the sprite's black pixels would show if they were written.
    fill_canvas(1);
    stamp_sprite(game, s.data(), 40, 40);
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            ASSERT_EQ(game->canvas[y][x], 1) << x << "," << y;
}

TEST_F(Canvas, OverlappingSpritesShowTheUnion)
{
    const std::vector<unsigned char> s = lopsided_sprite();
    stamp_sprite(game, s.data(), 100, 100);
    // This sprite covers columns 108 to 127 and rows 103 to 122, the first one 100 to 119 both
    // ways. The region compared reaches past both, so their overlap and their outer edges are
    // checked.
    stamp_sprite_flipped(game, s.data(), 107, 103, 1, 0);
    const Stamp a{100, 100, 0, 0}, b{107, 103, 1, 0};
    for (int y = 95; y < 130; ++y)
        for (int x = 95; x < 135; ++x)
            ASSERT_EQ(game->canvas[y][x], expected_pixel(s, a, x, y) | expected_pixel(s, b, x, y))
                << x << "," << y;
}

TEST_F(Canvas, TilesCopyBlackTooAndClip)
{
    const std::vector<unsigned char> t = lopsided_tile();
    struct Place {
        int x, y;
    };
    // 595 and 395 leave five columns or rows on the canvas, and -3, -3 leaves a 7 by 7 corner. The
    // last three places lie wholly outside, so the canvas must stay white.
    const Place places[] = {{0, 0}, {595, 0}, {-3, -3}, {200, 395}, {600, 0}, {-10, 0}, {0, 400}};
    for (const Place &p : places) {
        fill_canvas(1);
        put_tile(game, t.data(), p.x, p.y);
        int wrong = 0;
        for (int cy = 0; cy < H; ++cy)
            for (int cx = 0; cx < W; ++cx) {
                // The canvas position is turned back into a tile position; outside 0 to 9 the
                // white fill must have survived.
                const int i = cy - p.y, j = cx - p.x;
                const bool inside = i >= 0 && i < 10 && j >= 0 && j < 10;
                wrong += game->canvas[cy][cx] != (inside ? t[i * 10 + j] : 1);
            }
        EXPECT_EQ(wrong, 0) << "tile at " << p.x << "," << p.y;
    }
}

TEST_F(Canvas, LaterTileCoversSpriteButLaterSpriteOnlyAdds)
{
    std::vector<unsigned char> full(400, 1);
    std::vector<unsigned char> dot(100, 0);
    // Placed at 25, 25 this dot lands on 29, 29, inside the sprite's square from 20 to 39.
    dot[4 * 10 + 4] = 1;
    stamp_sprite(game, full.data(), 20, 20);
    put_tile(game, dot.data(), 25, 25);
    EXPECT_EQ(game->canvas[25][25], 0);  // the tile's black wins
    EXPECT_EQ(game->canvas[29][29], 1);
    EXPECT_EQ(game->canvas[24][24], 1);  // outside the tile's square

    clear_canvas(game);
    std::vector<unsigned char> hollow(400, 0);
    hollow[0] = 1;
    put_tile(game, dot.data(), 25, 25);
    stamp_sprite(game, hollow.data(), 20, 20);
    EXPECT_EQ(game->canvas[29][29], 1);  // the dot shows through the sprite's black
    EXPECT_EQ(game->canvas[20][20], 1);
}

TEST_F(Canvas, ClearBlacksEveryPixel)
{
    // White first, so that the clear has something to remove.
    fill_canvas(1);
    clear_canvas(game);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(game->canvas[y][x], 0) << x << "," << y;
}

TEST_F(Canvas, FirstFlushWithNothingDrawnSendsNothing)
{
    flush_canvas(game);
    EXPECT_EQ(fake::pixel_calls(), 0);
}

TEST_F(Canvas, FlushSendsOnlyTheChangedPixels)
{
    game->canvas[0][0] = 1;
    game->canvas[10][599] = 1;
    game->canvas[399][300] = 1;
    flush_canvas(game);
    EXPECT_EQ(fake::pixel_calls(), 3);
    EXPECT_TRUE(window_matches_shown());
    EXPECT_EQ(fake::pixel(599, 10), 1);

    // Next frame: one pixel stays, one goes, two come.
    clear_canvas(game);
    game->canvas[0][0] = 1;
    game->canvas[200][1] = 1;
    game->canvas[200][2] = 1;
    flush_canvas(game);
    // Four more calls: (599, 10) and (300, 399) go black, (1, 200) and (2, 200) turn white. The
    // pixel at (0, 0) is white in both frames and is not sent again.
    EXPECT_EQ(fake::pixel_calls(), 3 + 4);
    EXPECT_TRUE(window_matches_shown());
    EXPECT_EQ(fake::pixel(599, 10), 0);
    EXPECT_EQ(fake::pixel(0, 0), 1);
}

TEST_F(Canvas, FlushSendsChangesInRowMajorOrderWithTheirColours)
{
    // A scatter of white pixels over a shown picture of another scatter.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            game->canvas[y][x] = (x * 7 + y * 13) % 11 == 0;
    flush_canvas(game);
    // Every pixel is assigned, so the older picture that the flush left in the canvas needs no
    // clearing.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            game->canvas[y][x] = (x * 5 + y * 3) % 17 == 0;
    // Drops the calls of the first flush, so the log below holds the second flush alone.
    fake::reset();
    flush_canvas(game);

    std::vector<fake::PixelCall> expected;
    // Rows outside and columns inside: the order of these loops is the order of calls being
    // tested.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int now = (x * 5 + y * 3) % 17 == 0;
            const int before = (x * 7 + y * 13) % 11 == 0;
            if (now != before)
                expected.push_back({x, y, now});
        }
    const std::vector<fake::PixelCall> &sent = fake::pixel_log();
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        ASSERT_EQ(sent[i].x, expected[i].x) << "call " << i;
        ASSERT_EQ(sent[i].y, expected[i].y) << "call " << i;
        ASSERT_EQ(sent[i].on != 0, expected[i].on != 0) << "call " << i;
    }
}

TEST_F(Canvas, FlushExchangesEvenWhenNothingChanged)
{
    // Both are taken before the flush, so the exchange can be checked in each direction.
    const map drawn = game->canvas;
    const map was = game->shown;
    flush_canvas(game);
    EXPECT_EQ(game->shown, drawn);
    EXPECT_EQ(game->canvas, was);
    EXPECT_EQ(fake::pixel_calls(), 0);
}

// After the second flush B is shown and the canvas holds A. A third flush with no drawing in
// between shows A again, which is why a frame has to be cleared or redrawn before it is flushed.
TEST_F(Canvas, TwoFlushesBringBackTheFrameBeforeLast)
{
    game->canvas[5][5] = 1;  // frame A
    flush_canvas(game);
    clear_canvas(game);
    game->canvas[6][6] = 1;  // frame B
    flush_canvas(game);
    ASSERT_EQ(fake::pixel(6, 6), 1);
    flush_canvas(game);  // canvas still held frame A
    EXPECT_EQ(fake::pixel(5, 5), 1);
    EXPECT_EQ(fake::pixel(6, 6), 0);
    EXPECT_EQ(game->shown[5][5], 1);
    EXPECT_TRUE(window_matches_shown());
}

TEST_F(Canvas, FlushHoldsTheWindowOnceAroundEveryPixelItSends)
{
    struct Case {
        const char *what;
        int x, first_row, rows;  // one white pixel in each of these rows, at x
        int holds;
    };
    // However many rows change, one hold is expected: 400 changed rows still give 1, and no change
    // gives 0. The last pixel of the last row is the latest point at which a first change can turn
    // up.
    const Case cases[] = {
        {"nothing changed", 0, 0, 0, 0},
        {"the last pixel of the last row", W - 1, H - 1, 1, 1},
        {"the first pixel", 0, 0, 1, 1},
        {"a pixel in every row", 300, 0, H, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fake::reset();
        clear_canvas(game);
        for (int y = c.first_row; y < c.first_row + c.rows; ++y)
            game->canvas[y][c.x] = 1;
        flush_canvas(game);
        EXPECT_EQ(fake::holds(), c.holds);
        // The hold must be released again by the time the flush returns.
        EXPECT_EQ(fake::holds_open(), 0);
        EXPECT_EQ(fake::pixel_calls(), c.rows);
        EXPECT_EQ(fake::unheld_pixel_calls(), 0);
        EXPECT_TRUE(window_matches_shown());
        clear_canvas(game);
        flush_canvas(game);  // back to black: the same pixels, under one hold
        // The counts run on from the reset at the top of the loop, hence the doubling. Ending on
        // black also gives the next case a black picture to start from.
        EXPECT_EQ(fake::holds(), 2 * c.holds);
        EXPECT_EQ(fake::pixel_calls(), 2 * c.rows);
        EXPECT_EQ(fake::unheld_pixel_calls(), 0);
    }
}

TEST_F(Canvas, FlushWithoutWindowStillExchanges)
{
    BITMAP *window = game->window;
    // The pointer is put back at the end, so the game leaves the test with the window it came
    // with.
    game->window = nullptr;
    game->canvas[7][7] = 1;
    const map drawn = game->canvas;
    flush_canvas(game);
    EXPECT_EQ(fake::pixel_calls(), 0);
    EXPECT_EQ(game->shown, drawn);
    game->window = window;
}

TEST_F(Canvas, AFrameAllocatesNothing)
{
    const std::vector<unsigned char> s = lopsided_sprite();
    const std::vector<unsigned char> t = lopsided_tile();
    // Read after the sprite and the tile are built, so the comparison covers only the frames.
    const std::int32_t before = outstanding;
    for (int frame = 0; frame < 3; ++frame) {
        clear_canvas(game);
        stamp_sprite(game, s.data(), frame * 5, 0);
        stamp_sprite_flipped(game, s.data(), 30, 40, 1, 1);
        put_tile(game, t.data(), 100, frame);
        flush_canvas(game);
    }
    EXPECT_EQ(outstanding, before);
}

}  // namespace
