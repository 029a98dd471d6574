#include "tests/canvas_fixture.h"

#include "game/game.h"
#include "tests/fake_gfx.h"

void CanvasFixture::SetUp()
{
    fake::reset();
    game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
}

void CanvasFixture::TearDown() { delete_game(game); }

void CanvasFixture::fill_canvas(unsigned char v)
{
    fill_map(game->canvas, game->cols * CELL_SIZE, game->rows * CELL_SIZE, v);
}

int CanvasFixture::lit() const
{
    int n = 0;
    for (int y = 0; y < game->rows * CELL_SIZE; ++y)
        for (int x = 0; x < game->cols * CELL_SIZE; ++x)
            n += game->canvas[y][x] != 0;
    return n;
}

bool CanvasFixture::square_is(const unsigned char *image, int size, int x, int y) const
{
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            if (game->canvas[y + i][x + j] != image[i * size + j])
                return false;
    return true;
}
