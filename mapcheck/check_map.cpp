// The map checker's judgement. Each file is read once: its first 600 map
// characters are kept, the ones after them only counted. The maze is then
// loaded from the kept characters with the game's own reader, and judged by
// the game's own rules: its exits, its steps, its gate rule and its homes.
#include "mapcheck/check_map.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/actor.h"
#include "game/game.h"
#include "game/maze.h"
#include "util/memory.h"
#include "util/text.h"

namespace {

constexpr std::int32_t COLS = PLAYFIELD_COLS;
constexpr std::int32_t ROWS = PLAYFIELD_ROWS;
constexpr std::int32_t CELLS = COLS * ROWS;
constexpr std::int32_t WIDTH = PLAYFIELD_WIDTH;
constexpr std::int32_t HEIGHT = PLAYFIELD_HEIGHT;

// Reading stops after this many bytes, so that a file that never ends
// (/proc/self/pagemap) is judged in seconds; a real map is a few hundred.
constexpr std::int64_t READ_CAP = std::int64_t{4} << 30;
constexpr const char *READ_CAP_SHOWN = "4 GiB";

// Up to this many start markers each get a line of their own; more get one line.
constexpr std::int32_t MARKER_LINES_UP_TO = 4;

constexpr std::int32_t DIRS[4] = {DIR_LEFT, DIR_RIGHT, DIR_UP, DIR_DOWN};

// One file's findings.
struct Report {
    std::string name;  // the path as it is shown
    std::int32_t faults;
    std::int32_t warnings;
    std::FILE *out;       // where its lines go
    Findings *findings;   // the cell of each line, when not null
};

// For a finding that names no one cell.
constexpr std::int32_t NO_CELL = -1;

// A set of cells.
struct Cells {
    bool on[ROWS][COLS];
};

// What one reading of a file holds: its map characters up to the last cell,
// and how many more come after it.
struct Content {
    char cells[CELLS];
    std::int32_t count;   // map characters kept, at most CELLS
    std::int64_t extra;   // map characters after the last cell
    std::int32_t capped;  // 1 when the file goes on past READ_CAP bytes
};

// Notes the cell that the report's next line names.
void note_line(Report *report, std::int32_t col, std::int32_t row, std::int32_t kind)
{
    Findings *f = report->findings;
    if (!f || f->count >= FINDINGS_MAX)
        return;
    f->col[f->count] = col;
    f->row[f->count] = row;
    f->kind[f->count] = kind;
    ++f->count;
}

[[gnu::format(printf, 5, 0)]] void say(Report *report, std::int32_t col, std::int32_t row,
                                       std::int32_t kind, const char *format, std::va_list args)
{
    note_line(report, col, row, kind);
    std::va_list sized;
    va_copy(sized, args);
    std::string detail(static_cast<std::size_t>(std::vsnprintf(nullptr, 0, format, sized)), '\0');
    va_end(sized);
    std::vsnprintf(detail.data(), detail.size() + 1, format, args);
    const char *word = kind == FINDING_WARNING ? "warning: " : "";
    say_into(report->out, "{}: " + std::string(word) + detail + "\n", {report->name});
}

// A fault named on cell (col, row), or on none with NO_CELL.
[[gnu::format(printf, 4, 5)]] void fault(Report *report, std::int32_t col, std::int32_t row,
                                         const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    say(report, col, row, FINDING_FAULT, format, args);
    va_end(args);
    ++report->faults;
}

// A warning named on cell (col, row), or on none with NO_CELL.
[[gnu::format(printf, 4, 5)]] void warn(Report *report, std::int32_t col, std::int32_t row,
                                        const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    say(report, col, row, FINDING_WARNING, format, args);
    va_end(args);
    ++report->warnings;
}

// Which bytes the game's reader takes as cells.
struct Alphabet {
    bool is_cell[256];
};
constexpr Alphabet make_alphabet()
{
    Alphabet a{};
    for (int c = 0; c < 256; ++c)
        a.is_cell[c] = map_char_code(c) >= 0;
    return a;
}
constexpr Alphabet ALPHABET = make_alphabet();

// Reads the stream once, to its end or to READ_CAP bytes; false on a read error.
bool read_content(std::FILE *file, Content *content)
{
    static unsigned char block[1 << 16];
    content->count = 0;
    content->extra = 0;
    std::int64_t total = 0;
    std::size_t n;
    while (total < READ_CAP && (n = std::fread(block, 1, sizeof block, file)) > 0) {
        total += static_cast<std::int64_t>(n);
        std::size_t i = 0;
        for (; i < n && content->count < CELLS; ++i)
            if (ALPHABET.is_cell[block[i]])
                content->cells[content->count++] = static_cast<char>(block[i]);
        std::int64_t extra = 0;
        for (; i < n; ++i)
            extra += ALPHABET.is_cell[block[i]];
        content->extra += extra;
    }
    content->capped = total >= READ_CAP && std::fgetc(file) != EOF;
    return !std::ferror(file);
}

// The code of cell (col, row), wrapped as the actors see it.
int code_at(Game *game, std::int32_t col, std::int32_t row)
{
    return *map_cell(game, col * CELL_SIZE, row * CELL_SIZE);
}

bool is_gate(Game *game, std::int32_t col, std::int32_t row)
{
    return code_at(game, col, row) == CELL_GATE;
}

// The game's exits of an actor standing on cell (col, row).
std::int32_t exits_at(Game *game, std::int32_t col, std::int32_t row)
{
    return actor_exits(game, col * CELL_SIZE, row * CELL_SIZE);
}

// The cell one step in dir from (col, row), stepped and wrapped as in play.
void step_cell(Game *game, std::int32_t col, std::int32_t row, std::int32_t dir,
               std::int32_t *to_col, std::int32_t *to_row)
{
    std::int32_t x = col * CELL_SIZE;
    std::int32_t y = row * CELL_SIZE;
    step_actor(game, &x, &y, dir, CELL_SIZE);
    *to_col = fold(x, WIDTH) / CELL_SIZE;
    *to_row = fold(y, HEIGHT) / CELL_SIZE;
}

// Checks what the file holds as text; false when the maze cannot be judged.
bool check_text(Report *report, const Content *content)
{
    if (content->count < CELLS && content->capped) {
        fault(report, NO_CELL, NO_CELL,
              "only %d of %d cells in its first %s, where the check stops reading: the game "
              "reads on until it has them all or the file ends",
              content->count, CELLS, READ_CAP_SHOWN);
        return false;
    }
    if (content->count < CELLS) {
        fault(report, content->count % COLS, content->count / COLS,
              "the file ends after %d of %d cells: the game prints \"Unexpected EOF\", puts a dot "
              "in cell (%d, %d) and leaves the cells after it as the previous level had them",
              content->count, CELLS, content->count % COLS, content->count / COLS);
        return false;
    }
    if (content->capped)
        warn(report, NO_CELL, NO_CELL,
             "%" PRId64 " map characters after the last cell in its first %s, where the check "
             "stops reading, and more bytes after them: none of them is ever read",
             content->extra, READ_CAP_SHOWN);
    else if (content->extra > 0)
        warn(report, NO_CELL, NO_CELL, "%" PRId64 " map characters after the last cell are never read", content->extra);
    return true;
}

// The start markers: none, or several of which only the last counts; returns their number.
std::int32_t check_markers(Report *report, const Content *content, const Game *game)
{
    std::int32_t markers = 0;
    std::int32_t first = -1;
    for (std::int32_t i = 0; i < CELLS; ++i)
        if (is_start_marker(content->cells[i])) {
            if (first < 0)
                first = i;
            ++markers;
        }
    if (markers == 0) {
        fault(report, NO_CELL, NO_CELL, "no start marker: the player starts at the game's default place");
        return 0;
    }
    const std::int32_t last_col = game->player.start_x / CELL_SIZE;
    const std::int32_t last_row = game->player.start_y / CELL_SIZE;
    if (markers > MARKER_LINES_UP_TO) {
        fault(report, first % COLS, first / COLS,
              "%d start markers, the first at cell (%d, %d): only the last one, (%d, %d), gives "
              "the start and the other %d are just empty cells",
              markers, first % COLS, first / COLS, last_col, last_row, markers - 1);
        return markers;
    }
    for (std::int32_t i = 0, seen = 0; i < CELLS && seen + 1 < markers; ++i)
        if (is_start_marker(content->cells[i])) {
            ++seen;
            fault(report, i % COLS, i / COLS,
                  "cell (%d, %d): a second start marker: only the last one, (%d, %d), gives the "
                  "start and this one is just an empty cell",
                  i % COLS, i / COLS, last_col, last_row);
        }
    return markers;
}

// Floods from the cells already in the set along the game's exits, edges wrapping.
void flood(Game *game, Cells *set)
{
    bool grew = true;
    while (grew) {
        grew = false;
        for (std::int32_t r = 0; r < ROWS; ++r)
            for (std::int32_t c = 0; c < COLS; ++c) {
                if (!set->on[r][c])
                    continue;
                const std::int32_t exits = exits_at(game, c, r);
                for (std::int32_t dir : DIRS) {
                    std::int32_t nc, nr;
                    step_cell(game, c, r, dir, &nc, &nr);
                    if ((exits & dir) && !set->on[nr][nc]) {
                        set->on[nr][nc] = true;
                        grew = true;
                    }
                }
            }
    }
}

// The player's reach: a start walled in, dots it cannot eat, tunnels.
void check_player(Game *game, Report *report, Cells *reach)
{
    *reach = Cells{};
    const std::int32_t col = game->player.start_x / CELL_SIZE;
    const std::int32_t row = game->player.start_y / CELL_SIZE;
    if (exits_at(game, col, row) == DIR_NONE) {
        reach->on[row][col] = true;
        fault(report, col, row,
              "cell (%d, %d): the start is walled in on every side: the player can never move, "
              "so the maze's %d dot%s can never be eaten and the level can never be cleared",
              col, row, count_dots(game), count_dots(game) == 1 ? "" : "s");
        return;
    }
    reach->on[row][col] = true;
    flood(game, reach);

    for (std::int32_t r = 0; r < ROWS; ++r)
        for (std::int32_t c = 0; c < COLS; ++c) {
            if (reach->on[r][c])
                continue;
            if (game->maze[r][c] == CELL_DOT)
                fault(report, c, r,
                      "cell (%d, %d): a dot the player can never reach: the level can never be "
                      "cleared",
                      c, r);
            else if (game->maze[r][c] == CELL_PELLET)
                warn(report, c, r, "cell (%d, %d): a power pellet the player can never reach", c, r);
        }

    bool tunnel = false;
    for (std::int32_t r = 0; r < ROWS; ++r)
        tunnel = tunnel || (reach->on[r][0] && reach->on[r][COLS - 1]);
    for (std::int32_t c = 0; c < COLS; ++c)
        tunnel = tunnel || (reach->on[0][c] && reach->on[ROWS - 1][c]);
    if (!tunnel)
        warn(report, NO_CELL, NO_CELL, "no tunnel through an edge of the playfield");
}

// Follows the game's gate rule from a gate cell, a cell a step, walls not
// looked at, to the first cell off the gates; false when the way never
// leaves them.
bool walk_gates(Game *game, std::int32_t col, std::int32_t row, std::int32_t *end_col,
                std::int32_t *end_row)
{
    // A position equal to the extent is a place of its own: it turns the other way.
    bool seen[ROWS + 1][COLS + 1] = {};
    std::int32_t x = col * CELL_SIZE;
    std::int32_t y = row * CELL_SIZE;
    while (*map_cell(game, x, y) == CELL_GATE) {
        if (seen[y / CELL_SIZE][x / CELL_SIZE])
            return false;
        seen[y / CELL_SIZE][x / CELL_SIZE] = true;
        step_actor(game, &x, &y, gate_rule_dir(x, y), CELL_SIZE);
    }
    *end_col = fold(x, WIDTH) / CELL_SIZE;
    *end_row = fold(y, HEIGHT) / CELL_SIZE;
    return true;
}

// The homes and every gate cell: the gate rule must bring a ghost to an open cell.
void check_gates(Game *game, Report *report)
{
    for (int i = 0; i < GHOST_COUNT; ++i) {
        const GhostStart &home = GHOST_STARTS[i];
        const int code = code_at(game, home.col, home.row);
        if (code != CELL_GATE)
            fault(report, home.col, home.row, "cell (%d, %d): ghost %d's home is %s, not a gate cell", home.col,
                  home.row, i, cell_open(code) ? "open" : "a wall");
    }
    for (std::int32_t r = 0; r < ROWS; ++r)
        for (std::int32_t c = 0; c < COLS; ++c) {
            if (!is_gate(game, c, r))
                continue;
            std::int32_t ec, er;
            if (!walk_gates(game, c, r, &ec, &er))
                fault(report, c, r,
                      "cell (%d, %d): the gate rule keeps a ghost on the gate cells for ever", c,
                      r);
            else if (!cell_open(code_at(game, ec, er)))
                fault(report, c, r,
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
    const std::int32_t exits = exits_at(game, col, row);
    if (exits == DIR_NONE) {
        fault(report, col, row,
              "cell (%d, %d): a ghost carried into this wall has no way to go: the game stops "
              "with \"No way to go error\"",
              col, row);
        return;
    }
    for (std::int32_t dir : DIRS) {
        std::int32_t nc, nr;
        step_cell(game, col, row, dir, &nc, &nr);
        if (exits & dir)
            reach->on[nr][nc] = true;
    }
}

// Where a ghost that leaves its home by the gate rule comes off the gates.
void leave_home(Game *game, Report *report, Cells *reach, int ghost)
{
    std::int32_t col = GHOST_STARTS[ghost].col;
    std::int32_t row = GHOST_STARTS[ghost].row;
    if (is_gate(game, col, row) && !walk_gates(game, col, row, &col, &row))
        return;
    ghost_stands(game, report, reach, col, row);
}

// Returning eyes at (col, row) head for the first gate the game's probes
// find, and run on one cell beyond it; false when no gate is beside.
bool eyes_enter(Game *game, std::int32_t col, std::int32_t row, std::int32_t *gate_col,
                std::int32_t *gate_row, std::int32_t *on_col, std::int32_t *on_row)
{
    for (const GateProbe &probe : EYES_PROBES) {
        if (*map_cell(game, col * CELL_SIZE + probe.dx, row * CELL_SIZE + probe.dy) != CELL_GATE)
            continue;
        step_cell(game, col, row, probe.dir, gate_col, gate_row);
        step_cell(game, *gate_col, *gate_row, probe.dir, on_col, on_row);
        return true;
    }
    return false;
}

// Follows returning eyes from (col, row) through the gates; returns whether
// they get home.
bool follow_eyes(Game *game, Report *report, Cells *reach, std::int32_t col, std::int32_t row,
                 bool say)
{
    std::int32_t gc, gr, c, r;
    if (!eyes_enter(game, col, row, &gc, &gr, &c, &r))
        return false;
    if (is_gate(game, c, r)) {
        if (!walk_gates(game, c, r, &c, &r))
            return false;  // named among the gate cells
        if (!cell_open(code_at(game, c, r)))
            return false;  // named among the gate cells
    } else if (!cell_open(code_at(game, c, r))) {
        if (say) {
            fault(report, col, row,
                  "cell (%d, %d): eyes that enter the gate at (%d, %d) from here run on into the "
                  "wall at (%d, %d)",
                  col, row, gc, gr, c, r);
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
            if (exits_at(game, c, r) == DIR_NONE)
                fault(report, c, r,
                      "cell (%d, %d): a ghost here has no way to go: the game stops with \"No "
                      "way to go error\"",
                      c, r);
        }
    if (!meets_player && placed)
        warn(report, NO_CELL, NO_CELL, "the ghosts can never reach the player");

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
                fault(report, c, r,
                      "cell (%d, %d): eyes here can never get home: no cell of this part of the "
                      "maze leads them into the ghost house",
                      c, r);
        }
}

// Whether the status row, as it commonly stands, covers part of cell (col, 0).
bool under_status(std::int32_t col)
{
    const std::int32_t left_end =
        STATUS_LIVES_X + STATUS_TILE * (STATUS_COMMON_SPARE_LIVES + 1);  // past the last icon
    const std::int32_t right_start =
        WIDTH - STATUS_LEVEL_UNITS_IN - STATUS_TILE * (STATUS_COMMON_LEVEL_DIGITS - 1);
    const std::int32_t x = col * CELL_SIZE;
    return x < left_end || x + CELL_SIZE > right_start;
}

// Looks and feel: the status row and the power pellets.
void check_looks(Game *game, Report *report)
{
    for (std::int32_t c = 0; c < COLS; ++c) {
        const int code = game->maze[0][c];
        if (under_status(c) && (code == CELL_DOT || code == CELL_PELLET))
            warn(report, c, 0, "cell (%d, 0): a %s under the status row", c,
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
            warn(report, c0, r0, "no power pellet in the quarter from cell (%d, %d)", c0, r0);
    }
}

// Loads the kept characters into the record with the game's reader.
bool load_content(Game *game, Content *content, const char *path)
{
    std::FILE *cells = fmemopen(content->cells, CELLS, "rb");
    if (!cells)
        return false;
    read_map(game, cells, path);
    std::fclose(cells);
    return true;
}

// Judges a file's content; the maze's faults and warnings go to the report.
void judge(Report *report, Content *content, const char *path)
{
    if (!check_text(report, content))
        return;
    Game *game = new_maze_game(COLS, ROWS);
    if (!load_content(game, content, path)) {
        fault(report, NO_CELL, NO_CELL, "cannot be judged: no memory to read it from");
        delete_maze_game(game);
        return;
    }
    const bool placed = check_markers(report, content, game) > 0;
    if (count_dots(game) == 0)
        fault(report, NO_CELL, NO_CELL, "no dots: eating can never end the level");
    Cells player{};
    if (placed)
        check_player(game, report, &player);
    check_gates(game, report);
    check_ghosts(game, report, &player, placed);
    check_looks(game, report);
    delete_maze_game(game);
}

// The last line: sound, or the count of faults, and any warnings.
void summary(Report *report)
{
    note_line(report, NO_CELL, NO_CELL, FINDING_SUMMARY);
    std::string line = "{}: ";
    if (report->faults == 0)
        line += "sound";
    else
        line += std::to_string(report->faults) + (report->faults == 1 ? " fault" : " faults");
    if (report->warnings > 0)
        line += ", " + std::to_string(report->warnings) + (report->warnings == 1 ? " warning" : " warnings");
    say_into(report->out, line + "\n", {report->name});
}

void cannot_read(Report *report)
{
    fault(report, NO_CELL, NO_CELL,
          "cannot be read: the game prints \"Error with file\" and plays the previous level's "
          "maze again");
}

Report stdout_report(const char *path)
{
    return Report{shown_name(path), 0, 0, stdout, nullptr};
}

}  // namespace

bool check_map_stream(std::FILE *file, const char *path)
{
    Report report = stdout_report(path);
    Content *content = static_cast<Content *>(xmalloc(sizeof(Content)));
    if (!read_content(file, content))
        cannot_read(&report);
    else
        judge(&report, content, path);
    xfree(content);
    summary(&report);
    return report.faults == 0;
}

bool check_map_file(const char *path)
{
    std::FILE *file = open_regular_file(path);
    if (!file) {
        Report report = stdout_report(path);
        cannot_read(&report);
        summary(&report);
        return false;
    }
    const bool sound = check_map_stream(file, path);
    std::fclose(file);
    return sound;
}

bool check_map_chars(const MapRead *read, const char *path, std::FILE *out, Findings *findings)
{
    Report report{shown_name(path), 0, 0, out, findings};
    if (findings)
        findings->count = 0;
    Content *content = static_cast<Content *>(xmalloc(sizeof(Content)));
    content->count = read->count < 0 ? 0 : (read->count > CELLS ? CELLS : read->count);
    std::memcpy(content->cells, read->cells, static_cast<std::size_t>(content->count));
    content->extra = read->extra;
    content->capped = read->capped != 0;
    judge(&report, content, path);
    xfree(content);
    summary(&report);
    return report.faults == 0;
}

std::int64_t map_read_cap()
{
    return READ_CAP;
}
