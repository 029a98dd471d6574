// The maze: its record, map files read cell by cell, and the wrapping cell lookup.
#include "game/maze.h"

#include <sys/stat.h>

#include <cstdio>

#include "game/game.h"
#include "gfx/places.h"
#include "util/text.h"

namespace {

// Bytes skipped between two questions to keep_reading: a real map never
// comes near it, and a file that never ends is asked about some hundred
// times a second.
constexpr std::int32_t SKIPPED_PER_QUESTION = 1 << 20;

// How the search for a cell ended.
enum CellRead {
    CELL_FOUND,
    FILE_ENDED,
    READ_STOPPED,
};

// Where the reader takes its bytes from: an open file, or bytes in memory.
struct MapSource {
    std::FILE *file;             // null: the bytes below
    const unsigned char *bytes;
    std::int32_t size;
    std::int32_t at;
};

// The next byte of the source, or EOF at its end.
int next_byte(MapSource *source)
{
    if (source->file)
        return std::fgetc(source->file);
    return source->at < source->size ? source->bytes[source->at++] : EOF;
}

// Reads up to the next map character; skipped counts the bytes passed over
// since keep_reading was last asked.
CellRead read_cell(MapSource *source, KeepReading keep_reading, std::int32_t *skipped, int *c)
{
    int byte;
    while ((byte = next_byte(source)) != EOF) {
        if (map_char_code(byte) >= 0) {
            *c = byte;
            return CELL_FOUND;
        }
        if (keep_reading && ++*skipped >= SKIPPED_PER_QUESTION) {
            *skipped = 0;
            if (!keep_reading())
                return READ_STOPPED;
        }
    }
    return FILE_ENDED;
}

// Reads the maze cell by cell from source; taken, when not null, gets every
// map character read, in order.
MapEnd read_cells(Game *game, MapSource *source, const char *path, KeepReading keep_reading,
                  MapChars *taken)
{
    std::int32_t skipped = 0;
    for (std::int32_t r = 0; r < game->rows; ++r) {
        for (std::int32_t c = 0; c < game->cols; ++c) {
            game->maze[r][c] = CELL_DOT;
            int ch;
            const CellRead read = read_cell(source, keep_reading, &skipped, &ch);
            if (read == READ_STOPPED)
                return MAP_STOPPED;
            if (read == FILE_ENDED) {
                say(SAY_ERROR, "Unexpected EOF in {}\n", {path});
                return MAP_CUT_SHORT;
            }
            if (taken)
                taken->chars[taken->count++] = static_cast<unsigned char>(ch);
            game->maze[r][c] = static_cast<unsigned char>(map_char_code(ch));
            if (is_start_marker(ch)) {
                game->player.start_x = c * CELL_SIZE;
                game->player.start_y = r * CELL_SIZE;
            }
        }
    }
    return MAP_WHOLE;
}

// True when path names a regular file. Anything else (a directory, a FIFO, a
// device) could block the open or never end, so it is refused before opening.
bool regular_file(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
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
    return regular_file(path) ? gfx_open_without_waiting(path) : nullptr;
}

std::FILE *open_file_to_write(const char *path) { return gfx_open_to_write_without_waiting(path); }

std::FILE *open_map(const char *path)
{
    std::FILE *file = open_regular_file(path);
    if (!file)
        say(SAY_ERROR, "Error with file {}\n", {path});
    return file;
}

MapEnd read_map(Game *game, std::FILE *file, const char *path, KeepReading keep_reading,
               MapChars *taken)
{
    MapSource source = {file, nullptr, 0, 0};
    return read_cells(game, &source, path, keep_reading, taken);
}

MapEnd read_map_bytes(Game *game, const unsigned char *bytes, std::int32_t size, const char *path)
{
    MapSource source = {nullptr, bytes, size, 0};
    return read_cells(game, &source, path, nullptr, nullptr);
}

MapEnd load_map(Game *game, const char *path, KeepReading keep_reading, MapChars *taken)
{
    std::FILE *file = open_map(path);
    if (!file)
        return MAP_MISSING;
    const MapEnd end = read_map(game, file, path, keep_reading, taken);
    std::fclose(file);
    return end;
}

bool load_map_set(const std::string &folder, char *chars)
{
    Game *game = new_maze_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    const std::int32_t cells = game->cols * game->rows;
    bool whole = true;
    for (std::int32_t i = 0; i < MAP_FILE_COUNT && whole; ++i) {
        MapChars taken = {reinterpret_cast<unsigned char *>(chars + i * cells), 0};
        const std::string path = folder + "/" + MAP_FILE_NAMES[i];
        whole = load_map(game, path.c_str(), nullptr, &taken) == MAP_WHOLE && taken.count == cells;
    }
    delete_maze_game(game);
    return whole;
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
