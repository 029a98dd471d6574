// What the module does for the editor page and for a maze link on the game
// page: the set of three mazes being edited, its picture by the game's own
// drawing, the checker's verdict on each maze with the cell of each line,
// the link's form and the map file's. The page calls these between the
// program's runs or beside one; none of them sleeps. Exported to the page
// (web/CONTRACT.md).
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "draw/canvas.h"
#include "draw/scene.h"
#include "draw/status.h"
#include "game/game.h"
#include "game/maze.h"
#include "mapcheck/check_map.h"
#include "mapcheck/maze_link.h"
#include "util/memory.h"

namespace {

constexpr std::int32_t WIDTH = PLAYFIELD_WIDTH;
constexpr std::int32_t HEIGHT = PLAYFIELD_HEIGHT;

MazeSet set;                       // the set the page edits
unsigned char picture[HEIGHT][WIDTH];  // the last picture drawn, 0 black, 1 white
char fragment[LINK_ROOM + 1];      // a fragment the page hands over or takes
char file_text[MAZE_FILE_BYTES];   // the last map file formed
constexpr std::int32_t NAME_BYTES = 256;
char name[NAME_BYTES];             // the name a verdict's lines show, NUL-ended
constexpr std::int32_t REPORT_BYTES = 1 << 18;
char report[REPORT_BYTES];         // the last verdict's lines, or the words of a refused link
std::int32_t report_length = 0;
Findings findings;                 // the cell of each of its lines
char set_name_text[SET_NAME_ROOM];  // the set's name, as the board names it

// The record the pictures are drawn in: a maze and a canvas, no window.
Game *drawing_game()
{
    static Game *game = nullptr;
    if (!game) {
        game = new_maze_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
        game->canvas = new_map(WIDTH, HEIGHT);
        game->shown = new_map(WIDTH, HEIGHT);
    }
    return game;
}

// Sets the report to text.
void report_text(const char *text)
{
    report_length = static_cast<std::int32_t>(std::strlen(text));
    std::memcpy(report, text, static_cast<std::size_t>(report_length));
}

}  // namespace

extern "C" {

// The set's SET_CELLS map characters, maze after maze, row by row.
EMSCRIPTEN_KEEPALIVE char *maze_set() { return set.cells; }

// How many mazes a set holds, and the columns and rows of each.
EMSCRIPTEN_KEEPALIVE std::int32_t maze_set_mazes() { return SET_MAZES; }
EMSCRIPTEN_KEEPALIVE std::int32_t maze_cols() { return PLAYFIELD_COLS; }
EMSCRIPTEN_KEEPALIVE std::int32_t maze_rows() { return PLAYFIELD_ROWS; }

// Draws maze i of the set as its level shows it when play begins: the maze
// by the game's reader and drawing, the ghosts at home, the player at its
// start facing left, the status row of a new game at level i + 1. Returns
// the picture, one byte a pixel, rows top first.
EMSCRIPTEN_KEEPALIVE unsigned char *maze_picture(std::int32_t i)
{
    Game *game = drawing_game();
    reset_game(game);
    game->level = i;
    game->player.start_x = DEFAULT_START_COL * CELL_SIZE;
    game->player.start_y = DEFAULT_START_ROW * CELL_SIZE;
    read_map_bytes(game, reinterpret_cast<const unsigned char *>(set.cells + i * MAZE_CELLS),
                   MAZE_CELLS, "maze");
    reset_actors(game);
    clear_canvas(game);
    draw_maze(game, 0);
    for (Ghost &ghost : game->ghosts)
        draw_ghost(game, &ghost);
    draw_player(game, &game->player, 0);
    draw_status(game);
    for (std::int32_t y = 0; y < HEIGHT; ++y)
        std::memcpy(picture[y], game->canvas[y], WIDTH);
    return &picture[0][0];
}

// The buffer for the name a verdict's lines show (UTF-8, NUL-ended), and its length.
EMSCRIPTEN_KEEPALIVE char *maze_name() { return name; }
EMSCRIPTEN_KEEPALIVE std::int32_t maze_name_bytes() { return NAME_BYTES; }

// The checker's verdict on maze i, as dotwick_mapcheck gives it on a file
// whose reading kept count of its cells, found extra map characters after
// them and, when capped, stopped at the checker's limit with more to come:
// its lines in maze_report, the cell of each in maze_findings. Returns 1
// when the maze is sound.
EMSCRIPTEN_KEEPALIVE std::int32_t maze_check(std::int32_t i, std::int32_t count, double extra,
                                             std::int32_t capped)
{
    name[NAME_BYTES - 1] = '\0';
    std::FILE *out = fmemopen(report, REPORT_BYTES, "w");
    if (!out) {
        report_text("the verdict could not be written: no memory");
        findings.count = 0;
        return 0;
    }
    const MapRead read{set.cells + i * MAZE_CELLS, count, static_cast<std::int64_t>(extra), capped};
    const bool sound = check_map_chars(&read, name, out, &findings);
    std::fflush(out);
    report_length = static_cast<std::int32_t>(std::ftell(out));
    std::fclose(out);
    return sound;
}

// The last verdict's lines (or a refused link's words) and their length.
EMSCRIPTEN_KEEPALIVE char *maze_report() { return report; }
EMSCRIPTEN_KEEPALIVE std::int32_t maze_report_length() { return report_length; }

// The cells of the last verdict's lines: a count, then as many columns,
// then rows, then kinds (0 fault, 1 warning, 2 the summary), each a slice
// of FINDINGS_MAX 32-bit integers.
EMSCRIPTEN_KEEPALIVE Findings *maze_findings() { return &findings; }
EMSCRIPTEN_KEEPALIVE std::int32_t maze_findings_max() { return FINDINGS_MAX; }

// The bytes a file holds at most before the checker stops reading it, as a
// number the page can hold exactly.
EMSCRIPTEN_KEEPALIVE double maze_read_cap() { return static_cast<double>(map_read_cap()); }

// The buffer a fragment is handed over in, and its length.
EMSCRIPTEN_KEEPALIVE char *maze_link() { return fragment; }
EMSCRIPTEN_KEEPALIVE std::int32_t maze_link_bytes() { return static_cast<std::int32_t>(sizeof fragment); }

// Writes the set's fragment ("maze=1....") into maze_link; returns its length.
EMSCRIPTEN_KEEPALIVE std::int32_t maze_link_make() { return make_link(&set, fragment); }

// Reads the set from the fragment in maze_link: the first copied bytes of
// one total bytes long. Returns 1 when the set was read; otherwise the set
// stays as it was and maze_report holds the one line that says why.
EMSCRIPTEN_KEEPALIVE std::int32_t maze_link_read(std::int32_t copied, std::int32_t total)
{
    LinkRead read{LINK_TOO_LONG, 0, 0, 0};
    if (copied == total && copied <= static_cast<std::int32_t>(sizeof fragment))
        read = read_link(fragment, copied, &set);
    if (read.error == LINK_OK)
        return 1;
    char words[LINK_WORDS_ROOM];
    link_words(&read, words, sizeof words);
    report_text(words);
    return 0;
}

// Forms maze i of the set as its map file; returns the bytes, MAZE_FILE_BYTES of them.
EMSCRIPTEN_KEEPALIVE char *maze_file(std::int32_t i)
{
    maze_file_text(set.cells + i * MAZE_CELLS, file_text);
    return file_text;
}
EMSCRIPTEN_KEEPALIVE std::int32_t maze_file_bytes() { return MAZE_FILE_BYTES; }

// Reads the set from the map files a run of the game reads (its working
// folder), as the game reads them; returns 1 when each is a whole map.
EMSCRIPTEN_KEEPALIVE std::int32_t maze_set_read_played() { return load_map_set(".", set.cells) ? 1 : 0; }

// The set's name, as the board names its lists (set_name): 16 characters, NUL-ended.
EMSCRIPTEN_KEEPALIVE char *maze_set_name()
{
    set_name(&set, set_name_text);
    return set_name_text;
}

}  // extern "C"
