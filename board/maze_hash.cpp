// The board's name for a maze set: FNV-1a over the maze's cells, row by
// row, then the player's start.
#include "board/maze_hash.h"

#include <initializer_list>

#include "game/game.h"

std::uint32_t maze_hash(const Game *game)
{
    std::uint32_t h = 2166136261u;
    auto mix = [&h](std::uint32_t byte) { h = (h ^ (byte & 0xFFu)) * 16777619u; };
    for (std::int32_t y = 0; y < game->rows; ++y)
        for (std::int32_t x = 0; x < game->cols; ++x)
            mix(game->maze[y][x]);
    for (std::int32_t v : {game->player.start_x, game->player.start_y})
        for (int i = 0; i < 4; ++i)
            mix(static_cast<std::uint32_t>(v) >> (8 * i));
    return h;
}
