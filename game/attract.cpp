// The attract screen: the scores under a looping run-and-chase animation.
#include "game/attract.h"

#include "draw/canvas.h"
#include "draw/images.h"
#include "draw/status.h"
#include "game/game.h"
#include "gfx/input.h"
#include "gfx/system.h"

namespace {

constexpr int OPENING_MS = 1000;  // the opening picture stays this long
constexpr int FRAME_MS = 50;      // each animation frame
constexpr int STEP = 10;          // pixels the actors move each frame
constexpr int RUN_PAUSE = 3;      // empty frames after the run right
constexpr int CHASE_PAUSE = 10;   // empty frames after the chase
constexpr int CHASE_END = -80;    // last player x of the chase, all off the left edge
constexpr int GHOST1_GAP = 37;    // the ghosts' distances behind the player
constexpr int GHOST2_GAP = 60;

// Where a picture's sprites go; only the scores are drawn when none.
enum Pose {
    POSE_NONE,
    POSE_OPENING,
    POSE_RUN,
    POSE_CHASE,
};

// Row every sprite stands on: the vertical middle of the window.
int sprite_row(const Game *game) { return (game->rows - 1) * HALF_CELL; }

// Draws one picture: scores, the pose's sprites at x, frame number k (from 1).
void show_picture(Game *game, Pose pose, int x, int k, int ms)
{
    const int y = sprite_row(game);
    clear_canvas(game);
    draw_scores(game);
    switch (pose) {
    case POSE_NONE:
        break;
    case POSE_OPENING:
        stamp_sprite(game, img::player_right, x, y);
        break;
    case POSE_RUN:
        stamp_sprite(game, k % 2 ? img::player_closed : img::player_right, x, y);
        break;
    case POSE_CHASE:
        stamp_sprite_flipped(game, k % 2 ? img::player_right : img::player_closed, x, y, 1, 0);
        stamp_sprite(game, img::ghost, x + GHOST1_GAP, y);
        stamp_sprite(game, img::ghost, x + GHOST2_GAP, y);
        break;
    }
    flush_canvas(game);
    gfx_delay(ms);
}

// One animation frame: its picture, the frame sleep, then one poll.
int animate(Game *game, Pose pose, int x, int k)
{
    show_picture(game, pose, x, k, FRAME_MS);
    return read_action();
}

// The player runs from the left edge to the right; the first non-zero code, or 0.
int run_right(Game *game)
{
    int k = 1;
    for (int x = 0; x < game->cols * CELL_SIZE; x += STEP, ++k)
        if (int code = animate(game, POSE_RUN, x, k))
            return code;
    return 0;
}

// The player runs back leftward with two ghosts behind; the first non-zero code, or 0.
int chase_left(Game *game)
{
    int m = 1;
    for (int p = game->cols * CELL_SIZE; p >= CHASE_END; p -= STEP, ++m)
        if (int code = animate(game, POSE_CHASE, p, m))
            return code;
    return 0;
}

// Frames with only the scores; the first non-zero code, or 0.
int pause_frames(Game *game, int frames)
{
    for (int i = 0; i < frames; ++i)
        if (int code = animate(game, POSE_NONE, 0, 0))
            return code;
    return 0;
}

}  // namespace

int run_attract(Game *game)
{
    show_picture(game, POSE_OPENING, game->cols * HALF_CELL, 0, OPENING_MS);
    for (;;) {
        int code = read_action();
        if (!code)
            code = run_right(game);
        if (!code)
            code = pause_frames(game, RUN_PAUSE);
        if (!code)
            code = chase_left(game);
        if (!code)
            code = pause_frames(game, CHASE_PAUSE);
        if (code)
            return code;
    }
}
