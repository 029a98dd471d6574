// The playfield of a frame: wall outlines by quarters, dots, blinking
// pellets, then the ghosts and the player ORed over them.
#include "draw/scene.h"

#include "draw/canvas.h"
#include "draw/images.h"
#include "game/game.h"

namespace {

constexpr int ITEM_INSET = 5;        // dots and pellets sit 5 pixels in
constexpr int PELLET_PERIOD = 6;     // pellets show for 3 frames of every 6
constexpr int PELLET_SHOWN = 3;
constexpr int FRIGHT_BLINK_FROM = 30;  // frightened ghosts blink below this

// The tile for one quarter of a wall cell from its horizontal and vertical
// neighbours: both open gives the corner, one open the straight side facing it.
const unsigned char *quarter_tile(bool horizontal_open, bool vertical_open, const unsigned char *corner,
                                  const unsigned char *side, const unsigned char *top_or_bottom)
{
    if (horizontal_open && vertical_open)
        return corner;
    if (horizontal_open)
        return side;
    if (vertical_open)
        return top_or_bottom;
    return nullptr;
}

// Puts a quarter's tile, if it has one.
void put_quarter(Game *game, const unsigned char *tile, int x, int y)
{
    if (tile)
        put_tile(game, tile, x, y);
}

// The outline of the wall cell (c, r), its neighbours taken across the edges.
void draw_wall(Game *game, int c, int r)
{
    const int x = c * CELL_SIZE;
    const int y = r * CELL_SIZE;
    const unsigned char *row = game->maze[r];
    const bool left = cell_open(row[fold(c - 1, game->cols)]);
    const bool right = cell_open(row[fold(c + 1, game->cols)]);
    const bool up = cell_open(game->maze[fold(r - 1, game->rows)][c]);
    const bool down = cell_open(game->maze[fold(r + 1, game->rows)][c]);
    if (!(left || right || up || down))
        return;  // inside a wall mass
    put_quarter(game, quarter_tile(left, up, img::corner_top_left, img::wall_left, img::wall_top), x, y);
    put_quarter(game, quarter_tile(right, up, img::corner_top_right, img::wall_right, img::wall_top),
                x + HALF_CELL, y);
    put_quarter(game, quarter_tile(left, down, img::corner_bottom_left, img::wall_left, img::wall_bottom),
                x, y + HALF_CELL);
    put_quarter(game, quarter_tile(right, down, img::corner_bottom_right, img::wall_right, img::wall_bottom),
                x + HALF_CELL, y + HALF_CELL);
}

// Pellets are lit at frames 0, 1, 2, 6, 7, 8 and so on.
bool pellet_lit(std::int32_t frame) { return frame % PELLET_PERIOD < PELLET_SHOWN; }

}  // namespace

void draw_maze(Game *game, std::int32_t frame)
{
    for (int r = 0; r < game->rows; ++r) {
        for (int c = 0; c < game->cols; ++c) {
            const unsigned char code = game->maze[r][c];
            const int x = c * CELL_SIZE + ITEM_INSET;
            const int y = r * CELL_SIZE + ITEM_INSET;
            if (!cell_open(code))
                draw_wall(game, c, r);
            else if (code == CELL_DOT)
                put_tile(game, img::dot, x, y);
            else if (code == CELL_PELLET && pellet_lit(frame))
                put_tile(game, img::power_pellet, x, y);
        }
    }
}

void draw_ghost(Game *game, Ghost *ghost)
{
    const unsigned char *image = img::ghost;
    if (ghost->state == GHOST_EYES) {
        image = img::ghost_eyes;
    } else if (ghost->state == GHOST_FRIGHTENED) {
        const std::int32_t left = game->fright_timer;
        if (left >= FRIGHT_BLINK_FROM || left % 2 != 0)
            image = img::ghost_frightened;
    }
    stamp_sprite(game, image, ghost->x, ghost->y);
}

void draw_player(Game *game, Player *player, std::int32_t frame)
{
    if (frame % 2 != 0)
        stamp_sprite(game, img::player_closed, player->x, player->y);
    else if (player->dir == DIR_LEFT)
        stamp_sprite_flipped(game, img::player_right, player->x, player->y, 1, 0);
    else if (player->dir == DIR_DOWN)
        stamp_sprite(game, img::player_down, player->x, player->y);
    else if (player->dir == DIR_UP)
        stamp_sprite_flipped(game, img::player_down, player->x, player->y, 0, 1);
    else
        stamp_sprite(game, img::player_right, player->x, player->y);
}
