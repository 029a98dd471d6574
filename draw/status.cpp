// The numbers on screen: the status row in play and the attract-screen scores.
#include "draw/status.h"

#include "draw/canvas.h"
#include "draw/images.h"
#include "game/game.h"

namespace {

constexpr int DIGIT_W = STATUS_TILE;  // a digit tile's width
constexpr int LIFE_EVERY = 10000;     // points per extra life
constexpr int YOU_LABEL_X = 90;
constexpr int YOU_UNITS_X = 100;
constexpr int SCORE_ROW_Y = 20;  // attract scores sit under their labels

// Puts value's digits right-aligned, units at x, until the value or the
// room to the left runs out. Zero draws nothing, and so does a value below
// zero, which has no digit tiles.
void draw_number(Game *game, std::int32_t value, int x, int y)
{
    while (value > 0 && x >= 0) {
        put_tile(game, img::digits + value % 10 * img::TILE_BYTES, x, y);
        value /= 10;
        x -= DIGIT_W;
    }
}

// One life for passing a multiple of LIFE_EVERY since the last status row.
void award_extra_life(Game *game)
{
    if (game->last_score / LIFE_EVERY < game->score / LIFE_EVERY)
        ++game->lives;
    game->last_score = game->score;
}

}  // namespace

void draw_status(Game *game)
{
    award_extra_life(game);
    draw_number(game, game->score, STATUS_SCORE_UNITS_X, 0);
    // Icons from the right edge on would be clipped away: stop there.
    const int width = game->cols * CELL_SIZE;
    for (std::int32_t i = 1; i < game->lives && STATUS_LIVES_X + DIGIT_W * i < width; ++i)
        put_tile(game, img::life_icon, STATUS_LIVES_X + DIGIT_W * i, 0);
    draw_number(game, game->level + 1, width - STATUS_LEVEL_UNITS_IN, 0);
}

void draw_scores(Game *game)
{
    const int middle = game->cols * CELL_SIZE / 2;  // 300 on the 600-pixel field
    stamp_sprite(game, img::label_top, middle + CELL_SIZE, 0);
    draw_number(game, game->high_score, middle + CELL_SIZE + DIGIT_W, SCORE_ROW_Y);
    stamp_sprite(game, img::label_you, YOU_LABEL_X, 0);
    draw_number(game, game->score, YOU_UNITS_X, SCORE_ROW_Y);
}
