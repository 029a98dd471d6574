// dotwick_mapcheck: reads map files with the game's own reader and names,
// cell by cell, everything in them that would spoil a level, and what the
// game would do about it. Exit status 0 when every file is sound, 1 when one
// is not, 2 for a bad command line. No display is opened.
#include <cstdarg>
#include <cstdio>

#include "game/game.h"
#include "game/maze.h"
#include "util/memory.h"

namespace {

constexpr std::int32_t COLS = 30;
constexpr std::int32_t ROWS = 20;
constexpr std::int32_t CELLS = COLS * ROWS;

// The ghosts' home cells, in the order the game numbers the ghosts.
constexpr std::int32_t HOMES[GHOST_COUNT][2] = {{13, 9}, {14, 11}, {17, 9}, {16, 11}};

// The gate rule's fixed turning points, in pixels.
constexpr std::int32_t GATE_ROW_Y = 200;
constexpr std::int32_t GATE_SPLIT_X = 320;

// Neighbours in the order returning eyes probe them: left, right, up, down.
constexpr std::int32_t STEP_COL[4] = {-1, 1, 0, 0};
constexpr std::int32_t STEP_ROW[4] = {0, 0, -1, 1};

// Status tiles cover the upper half of row 0 here: the score and the first
// spare lives at the left, the level number at the right.
constexpr std::int32_t STATUS_LEFT_COLS = 6;
constexpr std::int32_t STATUS_RIGHT_COLS = 2;

// One file's findings.
struct Report {
    const char *path;
    std::int32_t faults;
    std::int32_t warnings;
};

// A set of cells.
struct Cells {
    bool on[ROWS][COLS];
};

[[gnu::format(printf, 2, 3)]] void fault(Report *report, const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::printf("%s: ", report->path);
    std::vprintf(format, args);
    std::putchar('\n');
    va_end(args);
    ++report->faults;
}

[[gnu::format(printf, 2, 3)]] void warn(Report *report, const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::printf("%s: warning: ", report->path);
    std::vprintf(format, args);
    std::putchar('\n');
    va_end(args);
    ++report->warnings;
}

// Column or row index folded into the playfield.
std::int32_t fold(std::int32_t i, std::int32_t size) { return (i % size + size) % size; }

// The code of cell (col, row), wrapped as the actors see it.
int code_at(Game *game, std::int32_t col, std::int32_t row)
{
    return *map_cell(game, col * CELL_SIZE, row * CELL_SIZE);
}

bool is_gate(Game *game, std::int32_t col, std::int32_t row)
{
    return code_at(game, col, row) == CELL_GATE;
}

bool has_open_neighbour(Game *game, std::int32_t col, std::int32_t row)
{
    for (int d = 0; d < 4; ++d)
        if (cell_open(code_at(game, col + STEP_COL[d], row + STEP_ROW[d])))
            return true;
    return false;
}

// The characters of the file that fill cells, and its start markers.
struct Scan {
    std::int32_t cells;      // map characters, up to the last cell read
    std::int32_t extra;      // map characters after the last cell
    std::int32_t markers;
    std::int32_t marker_cell[CELLS];
};

// Counts the file's map characters as the reader takes them; false if it cannot be read.
bool scan_file(const char *path, Scan *scan)
{
    *scan = Scan{};
    std::FILE *file = std::fopen(path, "r");
    if (!file)
        return false;
    int byte;
    while ((byte = std::fgetc(file)) != EOF) {
        switch (byte) {
        case '<':
        case '>':
            if (scan->cells < CELLS)
                scan->marker_cell[scan->markers++] = scan->cells;
            [[fallthrough]];
        case '#':
        case '.':
        case '@':
        case '=':
            if (scan->cells < CELLS)
                ++scan->cells;
            else
                ++scan->extra;
            break;
        default:
            break;
        }
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Checks what the file holds as text; false when the maze cannot be judged.
bool check_text(Report *report, const Scan *scan)
{
    if (scan->cells < CELLS) {
        fault(report,
              "the file ends after %d of %d cells: the game prints \"Unexpected EOF\", puts a dot "
              "in cell (%d, %d) and leaves the cells after it as the previous level had them",
              scan->cells, CELLS, scan->cells % COLS, scan->cells / COLS);
        return false;
    }
    if (scan->extra > 0)
        warn(report, "%d map characters after the last cell are never read", scan->extra);
    if (scan->markers == 0)
        fault(report, "no start marker: the player starts at the game's default place");
    for (std::int32_t i = 0; i + 1 < scan->markers; ++i) {
        const std::int32_t last = scan->marker_cell[scan->markers - 1];
        fault(report,
              "cell (%d, %d): a second start marker: only the last one, (%d, %d), gives the "
              "start and this one is just an empty cell",
              scan->marker_cell[i] % COLS, scan->marker_cell[i] / COLS, last % COLS, last / COLS);
    }
    return true;
}

// Floods from the cells already in the set through open cells, edges wrapping.
void flood(Game *game, Cells *set)
{
    bool grew = true;
    while (grew) {
        grew = false;
        for (std::int32_t r = 0; r < ROWS; ++r)
            for (std::int32_t c = 0; c < COLS; ++c) {
                if (!set->on[r][c])
                    continue;
                for (int d = 0; d < 4; ++d) {
                    const std::int32_t nc = fold(c + STEP_COL[d], COLS);
                    const std::int32_t nr = fold(r + STEP_ROW[d], ROWS);
                    if (!set->on[nr][nc] && cell_open(code_at(game, nc, nr))) {
                        set->on[nr][nc] = true;
                        grew = true;
                    }
                }
            }
    }
}

// The player's reach: dots it cannot eat, a maze without dots, tunnels.
void check_player(Game *game, Report *report, Cells *reach)
{
    *reach = Cells{};
    const std::int32_t col = game->player.start_x / CELL_SIZE;
    const std::int32_t row = game->player.start_y / CELL_SIZE;
    reach->on[row][col] = true;
    flood(game, reach);

    for (std::int32_t r = 0; r < ROWS; ++r)
        for (std::int32_t c = 0; c < COLS; ++c) {
            if (reach->on[r][c])
                continue;
            if (game->maze[r][c] == CELL_DOT)
                fault(report,
                      "cell (%d, %d): a dot the player can never reach: the level can never be "
                      "cleared",
                      c, r);
            else if (game->maze[r][c] == CELL_PELLET)
                warn(report, "cell (%d, %d): a power pellet the player can never reach", c, r);
        }

    bool tunnel = false;
    for (std::int32_t r = 0; r < ROWS; ++r)
        tunnel = tunnel || (reach->on[r][0] && reach->on[r][COLS - 1]);
    for (std::int32_t c = 0; c < COLS; ++c)
        tunnel = tunnel || (reach->on[0][c] && reach->on[ROWS - 1][c]);
    if (!tunnel)
        warn(report, "no tunnel through an edge of the playfield");
}

// Follows the gate rule from a gate cell as a ghost does, ignoring walls, to
// the first cell off the gates; false when the way never leaves them.
bool walk_gates(Game *game, std::int32_t col, std::int32_t row, std::int32_t *end_col,
                std::int32_t *end_row)
{
    const std::int32_t width = game->cols * CELL_SIZE;
    const std::int32_t height = game->rows * CELL_SIZE;
    // A position equal to the extent is a place of its own: it turns the other way.
    bool seen[ROWS + 1][COLS + 1] = {};
    std::int32_t x = col * CELL_SIZE;
    std::int32_t y = row * CELL_SIZE;
    while (*map_cell(game, x, y) == CELL_GATE) {
        if (seen[y / CELL_SIZE][x / CELL_SIZE])
            return false;
        seen[y / CELL_SIZE][x / CELL_SIZE] = true;
        if (y > GATE_ROW_Y)
            y -= CELL_SIZE;
        else if (y < GATE_ROW_Y)
            y += CELL_SIZE;
        else if (x < GATE_SPLIT_X)
            x -= CELL_SIZE;
        else
            x += CELL_SIZE;
        if (x < 0)
            x += width;
        else if (x > width)
            x -= width;
    }
    *end_col = (x % width) / CELL_SIZE;
    *end_row = (y % height) / CELL_SIZE;
    return true;
}

// The homes and every gate cell: the gate rule must bring a ghost to an open cell.
void check_gates(Game *game, Report *report)
{
    for (int i = 0; i < GHOST_COUNT; ++i) {
        const int code = code_at(game, HOMES[i][0], HOMES[i][1]);
        if (code != CELL_GATE)
            fault(report, "cell (%d, %d): ghost %d's home is %s, not a gate cell", HOMES[i][0],
                  HOMES[i][1], i, cell_open(code) ? "open" : "a wall");
    }
    for (std::int32_t r = 0; r < ROWS; ++r)
        for (std::int32_t c = 0; c < COLS; ++c) {
            if (!is_gate(game, c, r))
                continue;
            std::int32_t ec, er;
            if (!walk_gates(game, c, r, &ec, &er))
                fault(report,
                      "cell (%d, %d): the gate rule keeps a ghost on the gate cells for ever", c,
                      r);
            else if (!cell_open(code_at(game, ec, er)))
                fault(report,
                      "cell (%d, %d): the gate rule walks a ghost from this gate into the wall at "
                      "(%d, %d)",
                      c, r, ec, er);
        }
}

// A ghost stands at (col, row) off the gates: open cells join its reach; in a
// wall it leaves by an open neighbour, and with none it has no way to go.
void ghost_stands(Game *game, Report *report, Cells *reach, std::int32_t col, std::int32_t row)
{
    if (cell_open(code_at(game, col, row))) {
        reach->on[row][col] = true;
        return;
    }
    if (!has_open_neighbour(game, col, row)) {
        fault(report,
              "cell (%d, %d): a ghost carried into this wall has no way to go: the game stops "
              "with \"No way to go error\"",
              col, row);
        return;
    }
    for (int d = 0; d < 4; ++d) {
        const std::int32_t nc = fold(col + STEP_COL[d], COLS);
        const std::int32_t nr = fold(row + STEP_ROW[d], ROWS);
        if (cell_open(code_at(game, nc, nr)))
            reach->on[nr][nc] = true;
    }
}

// Where a ghost that leaves its home by the gate rule comes off the gates.
void leave_home(Game *game, Report *report, Cells *reach, int ghost)
{
    std::int32_t col = HOMES[ghost][0];
    std::int32_t row = HOMES[ghost][1];
    if (is_gate(game, col, row) && !walk_gates(game, col, row, &col, &row))
        return;
    ghost_stands(game, report, reach, col, row);
}

// Returning eyes at (col, row) enter the first gate their probes find and run
// on one cell beyond it; returns the direction taken, or -1 when no gate is beside.
int eyes_enter(Game *game, std::int32_t col, std::int32_t row, std::int32_t *on_col,
               std::int32_t *on_row)
{
    for (int d = 0; d < 4; ++d) {
        if (!is_gate(game, col + STEP_COL[d], row + STEP_ROW[d]))
            continue;
        *on_col = fold(col + 2 * STEP_COL[d], COLS);
        *on_row = fold(row + 2 * STEP_ROW[d], ROWS);
        return d;
    }
    return -1;
}

// Follows returning eyes from every cell of the ghosts' reach through the
// gates; returns whether the eyes from (col, row) get home.
bool follow_eyes(Game *game, Report *report, Cells *reach, std::int32_t col, std::int32_t row,
                 bool say)
{
    std::int32_t c, r;
    const int d = eyes_enter(game, col, row, &c, &r);
    if (d < 0)
        return false;
    if (is_gate(game, c, r)) {
        if (!walk_gates(game, c, r, &c, &r))
            return false;  // named among the gate cells
        if (!cell_open(code_at(game, c, r)))
            return false;  // named among the gate cells
    } else if (!cell_open(code_at(game, c, r))) {
        if (say) {
            fault(report,
                  "cell (%d, %d): eyes that enter the gate at (%d, %d) from here run on into the "
                  "wall at (%d, %d)",
                  col, row, fold(col + STEP_COL[d], COLS), fold(row + STEP_ROW[d], ROWS), c, r);
            ghost_stands(game, report, reach, c, r);
        }
        return false;
    }
    reach->on[r][c] = true;
    return true;
}

// The ghosts' reach off the gates: every cell needs an open neighbour, and
// from every part of it eyes must find a way into the house.
void check_ghosts(Game *game, Report *report, const Cells *player, bool placed)
{
    Cells reach{};
    for (int i = 0; i < GHOST_COUNT; ++i)
        leave_home(game, report, &reach, i);
    Cells entered{};
    bool grew = true;
    while (grew) {
        grew = false;
        flood(game, &reach);
        for (std::int32_t r = 0; r < ROWS; ++r)
            for (std::int32_t c = 0; c < COLS; ++c)
                if (reach.on[r][c] && !entered.on[r][c]) {
                    entered.on[r][c] = true;
                    follow_eyes(game, report, &reach, c, r, true);
                    grew = true;
                }
    }

    bool meets_player = false;
    for (std::int32_t r = 0; r < ROWS; ++r)
        for (std::int32_t c = 0; c < COLS; ++c) {
            if (!reach.on[r][c])
                continue;
            meets_player = meets_player || player->on[r][c];
            if (!has_open_neighbour(game, c, r))
                fault(report,
                      "cell (%d, %d): a ghost here has no way to go: the game stops with \"No "
                      "way to go error\"",
                      c, r);
        }
    if (!meets_player && placed)
        warn(report, "the ghosts can never reach the player");

    // Each part of the ghosts' reach, one at a time, needs a way home.
    Cells done{};
    for (std::int32_t r = 0; r < ROWS; ++r)
        for (std::int32_t c = 0; c < COLS; ++c) {
            if (!reach.on[r][c] || done.on[r][c])
                continue;
            Cells part{};
            part.on[r][c] = true;
            flood(game, &part);
            bool home = false;
            for (std::int32_t pr = 0; pr < ROWS; ++pr)
                for (std::int32_t pc = 0; pc < COLS; ++pc)
                    if (part.on[pr][pc]) {
                        done.on[pr][pc] = true;
                        Cells scratch{};
                        home = home || follow_eyes(game, report, &scratch, pc, pr, false);
                    }
            if (!home)
                fault(report,
                      "cell (%d, %d): eyes here can never get home: no cell of this part of the "
                      "maze leads them into the ghost house",
                      c, r);
        }
}

// Looks and feel: the status row and the power pellets.
void check_looks(Game *game, Report *report)
{
    for (std::int32_t c = 0; c < COLS; ++c) {
        const bool under = c < STATUS_LEFT_COLS || c >= COLS - STATUS_RIGHT_COLS;
        const int code = game->maze[0][c];
        if (under && (code == CELL_DOT || code == CELL_PELLET))
            warn(report, "cell (%d, 0): a %s under the status row", c,
                 code == CELL_DOT ? "dot" : "power pellet");
    }
    for (std::int32_t q = 0; q < 4; ++q) {
        const std::int32_t c0 = q % 2 * COLS / 2;
        const std::int32_t r0 = q / 2 * ROWS / 2;
        bool pellet = false;
        for (std::int32_t r = r0; r < r0 + ROWS / 2; ++r)
            for (std::int32_t c = c0; c < c0 + COLS / 2; ++c)
                pellet = pellet || game->maze[r][c] == CELL_PELLET;
        if (!pellet)
            warn(report, "no power pellet in the quarter from cell (%d, %d)", c0, r0);
    }
}

// A record with just the maze and the player's start, made without a window.
Game *new_check_game()
{
    Game *game = static_cast<Game *>(xmalloc(sizeof(Game)));
    *game = Game{};
    game->cols = COLS;
    game->rows = ROWS;
    game->maze = new_map(COLS, ROWS);
    fill_map(game->maze, COLS, ROWS, CELL_WALL);
    return game;
}

void delete_check_game(Game *game)
{
    delete_map(game->maze, game->rows);
    xfree(game);
}

// Checks one file; true when it is sound.
bool check_file(const char *path)
{
    Report report{path, 0, 0};
    Scan *scan = static_cast<Scan *>(xmalloc(sizeof(Scan)));
    Game *game = new_check_game();
    if (!scan_file(path, scan)) {
        fault(&report,
              "cannot be read: the game prints \"Error with file\" and plays the previous "
              "level's maze again");
    } else if (check_text(&report, scan)) {
        load_map(game, path);
        if (count_dots(game) == 0)
            fault(&report, "no dots: eating can never end the level");
        Cells player{};
        if (scan->markers > 0)
            check_player(game, &report, &player);
        check_gates(game, &report);
        check_ghosts(game, &report, &player, scan->markers > 0);
        check_looks(game, &report);
    }
    if (report.faults == 0)
        std::printf("%s: sound", path);
    else
        std::printf("%s: %d fault%s", path, report.faults, report.faults == 1 ? "" : "s");
    if (report.warnings > 0)
        std::printf(", %d warning%s", report.warnings, report.warnings == 1 ? "" : "s");
    std::putchar('\n');
    delete_check_game(game);
    xfree(scan);
    return report.faults == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: dotwick_mapcheck FILE...\n", stderr);
        return 2;
    }
    bool sound = true;
    for (int i = 1; i < argc; ++i)
        sound = check_file(argv[i]) && sound;
    return sound ? 0 : 1;
}
