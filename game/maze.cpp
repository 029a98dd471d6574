// The maze: its record, map files read cell by cell, and the wrapping cell lookup.
#include "game/maze.h"

#include <sys/stat.h>

#include <cstdio>

#include "game/game.h"

namespace {

// Reads up to the next map character; false at the end of the file.
bool read_cell(std::FILE *file, int *c)
{
    int byte;
    while ((byte = std::fgetc(file)) != EOF) {
        if (map_char_code(byte) >= 0) {
            *c = byte;
            return true;
        }
    }
    return false;
}

// True when path names a regular file. Anything else (a directory, a FIFO, a
// device) could block the open or never end, so it is refused before opening.
bool regular_file(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// True when an opened file is still a regular file, as it was when looked up.
bool still_regular(std::FILE *file)
{
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

Game *new_maze_game(std::int32_t cols, std::int32_t rows)
{
    Game *game = static_cast<Game *>(xmalloc(sizeof(Game)));
    *game = Game{};
    game->cols = cols;
    game->rows = rows;
    game->maze = new_map(cols, rows);
    // A first map that cannot be read leaves an empty maze, not stale memory.
    fill_map(game->maze, cols, rows, CELL_EMPTY);
    return game;
}

void delete_maze_game(Game *game)
{
    delete_map(game->maze, game->rows);
    xfree(game);
}

std::FILE *open_regular_file(const char *path)
{
    // Binary mode: the same bytes on every system, CR LF line ends included.
    std::FILE *file = regular_file(path) ? std::fopen(path, "rb") : nullptr;
    if (file && !still_regular(file)) {
        std::fclose(file);
        file = nullptr;
    }
    return file;
}

std::FILE *open_map(const char *path)
{
    std::FILE *file = open_regular_file(path);
    if (!file)
        std::fprintf(stderr, "Error with file %s\n", path);
    return file;
}

void read_map(Game *game, std::FILE *file, const char *path)
{
    for (std::int32_t r = 0; r < game->rows; ++r) {
        for (std::int32_t c = 0; c < game->cols; ++c) {
            game->maze[r][c] = CELL_DOT;
            int ch;
            if (!read_cell(file, &ch)) {
                std::fprintf(stderr, "Unexpected EOF in %s\n", path);
                return;
            }
            game->maze[r][c] = static_cast<unsigned char>(map_char_code(ch));
            if (is_start_marker(ch)) {
                game->player.start_x = c * CELL_SIZE;
                game->player.start_y = r * CELL_SIZE;
            }
        }
    }
}

void load_map(Game *game, const char *path)
{
    std::FILE *file = open_map(path);
    if (!file)
        return;
    read_map(game, file, path);
    std::fclose(file);
}

unsigned char *map_cell(Game *game, std::int32_t x, std::int32_t y)
{
    const std::int32_t row = fold(y, game->rows * CELL_SIZE) / CELL_SIZE;
    const std::int32_t col = fold(x, game->cols * CELL_SIZE) / CELL_SIZE;
    return &game->maze[row][col];
}

std::int32_t count_dots(Game *game)
{
    std::int32_t dots = 0;
    for (std::int32_t r = 0; r < game->rows; ++r)
        for (std::int32_t c = 0; c < game->cols; ++c)
            dots += game->maze[r][c] == CELL_DOT;
    return dots;
}
