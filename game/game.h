// The game record, its actors, and the making, resetting and starting of games.
#pragma once

#include <cstdint>

#include "game/rules.h"
#include "util/memory.h"

struct BITMAP;

enum GhostState : std::int32_t {
    GHOST_HUNTING = 0,
    GHOST_FRIGHTENED = 1,
    GHOST_EYES = 2,
};

struct Ghost {
    std::int32_t speed;  // pixels per frame
    std::int32_t x;      // top-left pixel of the sprite
    std::int32_t y;
    std::int32_t dir;     // one Dir bit, or 0
    std::int32_t home_x;  // where the eyes head for
    std::int32_t home_y;
    std::int32_t state;  // GhostState
};

struct Player {
    std::int32_t x;  // top-left pixel of the sprite
    std::int32_t y;
    std::int32_t dir;  // one Dir bit, or 0
    std::int32_t start_x;
    std::int32_t start_y;
};

struct Game {
    std::int32_t score;
    std::int32_t last_score;  // score at the previous status row, for the extra life
    std::int32_t lives;       // the one in play included
    std::int32_t level;       // 0-based
    std::int32_t high_score;
    BITMAP *window;
    std::int32_t frame_delay;  // ms slept after each frame
    std::int32_t game_over;
    std::int32_t level_done;
    std::int32_t fright_timer;  // frames of fright left
    std::int32_t fright_frames;
    map canvas;  // the frame being composed, (cols * 20) x (rows * 20)
    map shown;   // the frame the window shows
    map maze;    // cols x rows cell codes
    std::int32_t cols;
    std::int32_t rows;
    Ghost ghosts[GHOST_COUNT];
    Player player;
};

// The banner main prints first and the game window's title.
constexpr const char *GAME_TITLE = "Dotwick... Gulpo for Zorbs!";

// Set by the quit key or a ghost with no way to go; the program then ends.
extern std::int32_t quit;

// Makes the record with its window, maze and two black canvases.
Game *new_game(std::int32_t cols, std::int32_t rows);

// Releases the window, the three maps and the record; null is reported.
void delete_game(Game *game);

// Prepares the record for a new game: score, lives, level and flags.
void reset_game(Game *game);

// Puts the player and the four ghosts on their start places.
void reset_actors(Game *game);

// Homes a ghost on cell (col, row) with the given speed, hunting, unmoving.
void place_ghost(Ghost *ghost, std::int32_t col, std::int32_t row, std::int32_t speed);

// Moves the player to its start, facing left.
void place_player(Player *player);
