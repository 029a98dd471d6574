// The map checker: it must judge every map by the rules the game plays by,
// read each file once, count past 32 bits, refuse what the game refuses and
// show names safely. Where a rule is the game's, the game itself (its ghosts,
// its reader, its status row) gives the expected verdict.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "draw/status.h"
#include "game/actor.h"
#include "game/game.h"
#include "game/ghost.h"
#include "game/maze.h"
#include "mapcheck/check_map.h"
#include "tests/fake_gfx.h"
#include "tests/scratch_dir.h"
#include "tests/scripted_random.h"

namespace {

const std::string MAPS = DOTWICK_TEST_MAPS;
const std::string DATA = DOTWICK_DATA_MAPS;

// The maps whose gates are compared: the shipped ones and every fixture.
// clang-format off
const std::vector<std::string> GATE_MAPS = {
    DATA + "/map00.txt",         DATA + "/map01.txt",        DATA + "/map02.txt",
    MAPS + "/gate_split.txt",    MAPS + "/gate_into_wall.txt", MAPS + "/gate_loop.txt",
    MAPS + "/home_not_gate.txt", MAPS + "/shut_in.txt",      MAPS + "/no_way.txt",
    MAPS + "/eyes_into_wall.txt", MAPS + "/carried_no_way.txt",
};
// clang-format on

// The maps whose eyes are compared; on each, the ghosts reach every open
// cell that eyes can leave from, so the checker judges every one of them.
// clang-format off
const std::vector<std::string> EYES_MAPS = {
    DATA + "/map00.txt",          DATA + "/map01.txt",          DATA + "/map02.txt",
    MAPS + "/eyes_into_wall.txt", MAPS + "/carried_no_way.txt",
};
// clang-format on

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The checker's lines for the file at path.
std::vector<std::string> check_file_lines(const std::string &path)
{
    testing::internal::CaptureStdout();
    check_map_file(path.c_str());
    return lines_of(testing::internal::GetCapturedStdout());
}

// The checker's lines for map text given in memory.
std::vector<std::string> check_text_lines(const std::string &text, const char *name)
{
    std::FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    EXPECT_NE(file, nullptr);
    testing::internal::CaptureStdout();
    check_map_stream(file, name);
    std::fclose(file);
    return lines_of(testing::internal::GetCapturedStdout());
}

// A record with the map at path loaded by the game, for the game's own verdicts.
Game *load_game(const std::string &path)
{
    draws::script({});
    Game *game = new_maze_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    testing::internal::CaptureStderr();
    load_map(game, path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << path;
    game->player.x = game->player.y = 100000;  // far from every ghost
    return game;
}

// "wall (c, r)": the cell holding pixel (x, y), wrapped.
std::string wall_at(std::int32_t x, std::int32_t y)
{
    return "wall (" + std::to_string(fold(x, PLAYFIELD_WIDTH) / CELL_SIZE) + ", " +
           std::to_string(fold(y, PLAYFIELD_HEIGHT) / CELL_SIZE) + ")";
}

// Where the game's own ghost, set down on gate cell (col, row), first stands
// on a grid point off the gates: "wall (c, r)" when that cell is closed,
// "open" when it is open, "for ever" when it never leaves them.
std::string game_gate_walk(Game *game, std::int32_t col, std::int32_t row)
{
    Ghost ghost{5, col * CELL_SIZE, row * CELL_SIZE, DIR_NONE, 0, 0, GHOST_HUNTING};
    for (int frame = 0; frame < 4 * 31 * 21; ++frame) {
        move_ghost(game, &ghost);
        if (ghost.x % CELL_SIZE || ghost.y % CELL_SIZE)
            continue;
        const unsigned char code = *map_cell(game, ghost.x, ghost.y);
        if (code == CELL_GATE)
            continue;
        if (cell_open(code))
            return "open";
        return wall_at(ghost.x, ghost.y);
    }
    return "for ever";
}

// Where the game's own eyes, set down on open cell (col, row), first stand on
// a grid point after a gate has turned them back into a hunting ghost: "wall
// (c, r)" when that cell is a wall, with ", no way to go" when the game then
// stops there; "" when it is open or a gate, or when no gate is beside.
std::string game_eyes_run(Game *game, std::int32_t col, std::int32_t row)
{
    const std::vector<int> any_way = {1, 1, 0, 1, 2, 3};  // enough for any exit to come up
    draws::script(any_way);
    Ghost ghost{5, col * CELL_SIZE, row * CELL_SIZE, DIR_NONE, 0, 0, GHOST_EYES};
    steer_ghost(game, &ghost);
    if (draws::taken() > 0)
        return "";  // no gate beside: the eyes head home by the draws
    for (int frame = 0; frame < 4 * 3; ++frame) {
        step_actor(game, &ghost.x, &ghost.y, ghost.dir, ghost.speed);
        if (ghost.x % CELL_SIZE || ghost.y % CELL_SIZE)
            continue;
        if (ghost.state == GHOST_EYES) {
            steer_ghost(game, &ghost);
            continue;
        }
        const unsigned char code = *map_cell(game, ghost.x, ghost.y);
        if (cell_open(code) || code == CELL_GATE)
            return "";
        draws::script(any_way);
        testing::internal::CaptureStdout();
        steer_ghost(game, &ghost);
        const bool stopped = testing::internal::GetCapturedStdout() == "No way to go error\n";
        EXPECT_EQ(quit, stopped ? 1 : 0);
        quit = 0;
        return wall_at(ghost.x, ghost.y) + (stopped ? ", no way to go" : "");
    }
    ADD_FAILURE() << "eyes from (" << col << ", " << row << ") never passed a gate";
    return "";
}

// Reads the "(col, row)" that follows the first prefix in line.
bool parse_cell(const std::string &line, const std::string &prefix, int *col, int *row)
{
    const std::size_t at = line.find(prefix);
    return at != std::string::npos &&
           std::sscanf(line.c_str() + at + prefix.size(), "(%d, %d)", col, row) == 2;
}

TEST(MapCheck, GateVerdictsAreTheGameGhostsOwnWalks)
{
    for (const std::string &path : GATE_MAPS) {
        SCOPED_TRACE(path);
        // The checker's verdict for each gate cell it faults.
        std::map<std::pair<int, int>, std::string> said;
        for (const std::string &line : check_file_lines(path)) {
            int c, r, wc, wr;
            if (!parse_cell(line, ": cell ", &c, &r))
                continue;
            if (line.find("keeps a ghost on the gate cells for ever") != std::string::npos)
                said[{c, r}] = "for ever";
            else if (parse_cell(line, "from this gate into the wall at ", &wc, &wr))
                said[{c, r}] = "wall (" + std::to_string(wc) + ", " + std::to_string(wr) + ")";
        }
        // The game's ghosts on every gate cell.
        Game *game = load_game(path);
        std::map<std::pair<int, int>, std::string> walked;
        for (int r = 0; r < PLAYFIELD_ROWS; ++r)
            for (int c = 0; c < PLAYFIELD_COLS; ++c)
                if (game->maze[r][c] == CELL_GATE) {
                    const std::string end = game_gate_walk(game, c, r);
                    if (end != "open")
                        walked[{c, r}] = end;
                }
        EXPECT_EQ(draws::taken(), 0) << "the gate rule draws nothing";
        delete_maze_game(game);
        EXPECT_EQ(said, walked);
    }
}

TEST(MapCheck, EyesVerdictsAreTheGameEyesOwnRuns)
{
    for (const std::string &path : EYES_MAPS) {
        SCOPED_TRACE(path);
        // The checker's verdict for each cell its eyes fault, and the walls
        // it says a ghost carried there cannot leave.
        std::map<std::pair<int, int>, std::string> said;
        std::set<std::string> stuck;
        for (const std::string &line : check_file_lines(path)) {
            int c, r, wc, wr;
            if (!parse_cell(line, ": cell ", &c, &r))
                continue;
            if (parse_cell(line, "from here run on into the wall at ", &wc, &wr))
                said[{c, r}] = wall_at(wc * CELL_SIZE, wr * CELL_SIZE);
            else if (line.find("a ghost carried into this wall has no way to go") !=
                     std::string::npos)
                stuck.insert(wall_at(c * CELL_SIZE, r * CELL_SIZE));
        }
        for (auto &verdict : said)
            if (stuck.count(verdict.second))
                verdict.second += ", no way to go";
        // The game's eyes from every open cell.
        Game *game = load_game(path);
        std::map<std::pair<int, int>, std::string> ran;
        for (int r = 0; r < PLAYFIELD_ROWS; ++r)
            for (int c = 0; c < PLAYFIELD_COLS; ++c)
                if (cell_open(game->maze[r][c])) {
                    const std::string end = game_eyes_run(game, c, r);
                    if (!end.empty())
                        ran[{c, r}] = end;
                }
        delete_maze_game(game);
        EXPECT_EQ(said, ran);
    }
}

TEST(MapCheck, EyesFixturesRunIntoTheirWalls)
{
    // Make sure the fixtures keep showing what the comparison needs.
    const struct {
        const char *file, *verdict;
    } cases[] = {
        {"eyes_into_wall.txt", "wall (3, 11)"},
        {"carried_no_way.txt", "wall (3, 11), no way to go"},
    };
    for (const auto &c : cases) {
        Game *game = load_game(MAPS + "/" + c.file);
        EXPECT_EQ(game_eyes_run(game, 3, 9), c.verdict) << c.file;
        EXPECT_EQ(game_eyes_run(game, 2, 10), "") << c.file;  // on into an open cell
        delete_maze_game(game);
    }
}

TEST(MapCheck, GateFixtureFaultsExistOnlyUnderTheGameRule)
{
    // gate_split.txt is faulty only where row 200 and column 320 split the
    // ways: make sure the fixture keeps showing what the comparison needs.
    Game *game = load_game(MAPS + "/gate_split.txt");
    EXPECT_EQ(game_gate_walk(game, 15, 10), "wall (14, 10)");  // x 300: left
    EXPECT_EQ(game_gate_walk(game, 16, 10), "open");           // x 320: right
    EXPECT_EQ(game_gate_walk(game, 8, 9), "open");             // y 180: down
    EXPECT_EQ(game_gate_walk(game, 2, 10), "wall (29, 10)");   // left through the edge
    delete_maze_game(game);
}

TEST(MapCheck, HomeVerdictsAreWhereTheGamePutsItsGhosts)
{
    for (const std::string &path : GATE_MAPS) {
        SCOPED_TRACE(path);
        std::set<int> said;
        for (const std::string &line : check_file_lines(path)) {
            int ghost;
            const std::size_t at = line.find("): ghost ");
            if (at != std::string::npos && std::sscanf(line.c_str() + at, "): ghost %d", &ghost) == 1)
                said.insert(ghost);
        }
        Game *game = load_game(path);
        reset_actors(game);
        std::set<int> off_gate;
        for (int i = 0; i < GHOST_COUNT; ++i)
            if (*map_cell(game, game->ghosts[i].home_x, game->ghosts[i].home_y) != CELL_GATE)
                off_gate.insert(i);
        delete_maze_game(game);
        EXPECT_EQ(said, off_gate);
    }
}

// 20 rows of 30 dots with the start at (1, 1).
std::string dots_map()
{
    std::string text;
    for (int r = 0; r < PLAYFIELD_ROWS; ++r)
        text += std::string(PLAYFIELD_COLS, '.') + "\n";
    text[1 * (PLAYFIELD_COLS + 1) + 1] = '<';
    return text;
}

TEST(MapCheck, StatusRowWarningsAreTheCellsTheGameDrawsOver)
{
    std::set<int> said;
    for (const std::string &line : check_text_lines(dots_map(), "dots")) {
        int c, r;
        if (line.find("a dot under the status row") != std::string::npos &&
            parse_cell(line, "cell ", &c, &r))
            said.insert(c);
    }
    // The status row as it commonly stands: a seven-digit score, four spare
    // lives, a three-digit level, drawn over a white canvas.
    fake::reset();
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    fill_map(game->canvas, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT, 1);
    game->score = game->last_score = 9999999;
    game->lives = 1 + STATUS_COMMON_SPARE_LIVES;
    game->level = 998;
    draw_status(game);
    std::set<int> covered;
    for (int y = 0; y < CELL_SIZE; ++y)
        for (int x = 0; x < PLAYFIELD_WIDTH; ++x)
            if (game->canvas[y][x] != 1)
                covered.insert(x / CELL_SIZE);
    delete_game(game);
    EXPECT_EQ(said, covered);
}

TEST(MapCheck, CellCountIsTheGameReadersOwn)
{
    // Every byte value twice: only the game's map characters fill cells.
    std::string text;
    for (int b = 0; b < 256; ++b)
        text += std::string(2, static_cast<char>(b));
    int counted = -1;
    for (const std::string &line : check_text_lines(text, "bytes"))
        std::sscanf(line.c_str(), "bytes: the file ends after %d of", &counted);

    Game *game = new_maze_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    constexpr unsigned char UNSET = 0xee;
    fill_map(game->maze, PLAYFIELD_COLS, PLAYFIELD_ROWS, UNSET);
    std::FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    ASSERT_NE(file, nullptr);
    testing::internal::CaptureStderr();
    read_map(game, file, "bytes");
    testing::internal::GetCapturedStderr();
    std::fclose(file);
    int filled = 0;  // the cells read, and the one the end came in
    for (int r = 0; r < PLAYFIELD_ROWS; ++r)
        for (int c = 0; c < PLAYFIELD_COLS; ++c)
            filled += game->maze[r][c] != UNSET;
    delete_maze_game(game);
    EXPECT_GT(filled, 1);
    EXPECT_EQ(counted, filled - 1);
}

// A stream that can be read once, front to back: a map of walls followed by
// extra more walls, made as it is read.
struct Walls {
    long long left;
};

ssize_t read_walls(void *cookie, char *buf, std::size_t size)
{
    Walls *w = static_cast<Walls *>(cookie);
    const long long n = w->left < static_cast<long long>(size) ? w->left : static_cast<long long>(size);
    std::memset(buf, '#', static_cast<std::size_t>(n));
    w->left -= n;
    return static_cast<ssize_t>(n);
}

TEST(MapCheck, CountsCharactersPastTwoGibibytesFromOneReading)
{
    const long long extra = (1LL << 31) + 5;
    Walls walls{600 + extra};
    cookie_io_functions_t io{read_walls, nullptr, nullptr, nullptr};
    std::FILE *file = fopencookie(&walls, "rb", io);
    ASSERT_NE(file, nullptr);
    testing::internal::CaptureStdout();
    check_map_stream(file, "walls");
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    std::fclose(file);
    EXPECT_EQ(walls.left, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "walls: warning: 2147483653 map characters after the last cell are never read");
}

// A stream of one byte value, 16 MiB longer than the checker reads: to the
// checker it never ends, and a reader without the cap still finishes.
struct Endless {
    char byte;
    long long served;
};
constexpr long long ENDLESS_SIZE = (1LL << 32) + (16LL << 20);

ssize_t read_endless(void *cookie, char *buf, std::size_t size)
{
    Endless *e = static_cast<Endless *>(cookie);
    const long long left = ENDLESS_SIZE - e->served;
    const long long n = left < static_cast<long long>(size) ? left : static_cast<long long>(size);
    std::memset(buf, e->byte, static_cast<std::size_t>(n));
    e->served += n;
    return static_cast<ssize_t>(n);
}

TEST(MapCheck, StreamsThatNeverEndAreReadUpToFourGibibytes)
{
    constexpr long long CAP = 1LL << 32;
    const struct {
        char byte;
        const char *first_line;  // after the name
    } cases[] = {
        {'#', "warning: 4294966696 map characters after the last cell in its first 4 GiB, where "
              "the check stops reading, and more bytes after them: none of them is ever read"},
        {'\0', "only 0 of 600 cells in its first 4 GiB, where the check stops reading: the game "
               "reads on until it has them all or the file ends"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first_line);
        Endless endless{c.byte, 0};
        cookie_io_functions_t io{read_endless, nullptr, nullptr, nullptr};
        std::FILE *file = fopencookie(&endless, "rb", io);
        ASSERT_NE(file, nullptr);
        testing::internal::CaptureStdout();
        check_map_stream(file, "endless");
        const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
        std::fclose(file);
        EXPECT_GE(endless.served, CAP);
        EXPECT_LT(endless.served, CAP + (1LL << 20));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], std::string("endless: ") + c.first_line);
    }
}

TEST(MapCheck, WalledInStartAndCrowdedStartsAreNamedOnce)
{
    const struct {
        const char *file;
        const char *cause;  // the first line, after the name
        const char *not_repeated;
    } cases[] = {
        {"walled_start.txt",
         "cell (10, 5): the start is walled in on every side: the player can never move, so the "
         "maze's 587 dots can never be eaten and the level can never be cleared",
         "a dot the player can never reach"},
        {"all_starts.txt",
         "600 start markers, the first at cell (0, 0): only the last one, (29, 19), gives the "
         "start and the other 599 are just empty cells",
         "a second start marker"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = MAPS + "/" + c.file;
        const std::vector<std::string> lines = check_file_lines(path);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], path + ": " + c.cause);
        for (const std::string &line : lines)
            EXPECT_EQ(line.find(c.not_repeated), std::string::npos) << line;
    }
}

// A fresh folder of the test's own, removed after it.
class InScratchFolder : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = new_scratch_dir("mapcheck");
        ASSERT_NE(dir_, "");
    }
    void TearDown() override { delete_scratch_dir(dir_); }
    std::string dir_;
};

// Names the game refuses, made in the folder.
using Refused = InScratchFolder;

// The checker program run from the folder, its output written there.
using MapCheckProgram = InScratchFolder;

TEST_F(Refused, NamesThatAreNotRegularFilesAreNeverOpened)
{
    // A FIFO would block the open and /dev/zero never ends: the game refuses
    // both, so the checker must say "cannot be read" at once for each.
    const std::string fifo = dir_ + "/fifo.txt";
    const std::string zero = dir_ + "/zero.txt";
    const std::string folder = dir_ + "/maps";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (const std::string &path : {fifo, zero, folder, dir_ + "/missing.txt"}) {
        SCOPED_TRACE(path);
        const std::vector<std::string> expected = {
            path + ": cannot be read: the game prints \"Error with file\" and plays the "
                   "previous level's maze again",
            path + ": 1 fault"};
        testing::internal::CaptureStderr();
        EXPECT_EQ(check_file_lines(path), expected);
        testing::internal::GetCapturedStderr();
        std::FILE *game_open = open_regular_file(path.c_str());
        EXPECT_EQ(game_open, nullptr) << "the game refuses it too";
        if (game_open)
            std::fclose(game_open);
    }
}

TEST_F(Refused, ControlCharactersInNamesAreShownEscaped)
{
    const struct {
        const char *name, *shown;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"tab\there", "tab\\there"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"bell\x07 del\x7f", "bell\\x07 del\\x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shown_name(c.name), c.shown);
        const std::string path = dir_ + "/" + c.name;
        const std::vector<std::string> lines = check_file_lines(path);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], dir_ + "/" + c.shown + ": 1 fault");
    }
}

// Runs the checker program with args; its exit status, stdout and stderr.
struct Run {
    int status;
    std::string out, err;
};

std::string slurp(const std::string &path)
{
    std::string text;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

TEST_F(MapCheckProgram, CommandLineOptions)
{
    const std::string usage = "usage: dotwick_mapcheck [--help] [--version] FILE...\n"
                              "       dotwick_mapcheck --link ADDRESS|FILE [--unpack DIR]\n";
    const std::string sound = DATA + "/map00.txt";
    const std::string lost = "dotwick_mapcheck: the report could not be written: ";
    const struct {
        std::string args;
        int status;
        std::string out_starts, err;
        std::string to = "";  // where stdout goes: the file out when empty
    } cases[] = {
        {"--help", 0, usage, ""},
        {"--version", 0, "dotwick_mapcheck 1.00\n", ""},
        {"--help " + sound, 0, usage, ""},
        {"", 2, "", usage},
        {"--verbose " + sound, 2, "", "dotwick_mapcheck: unknown option --verbose\n" + usage},
        {"-x", 2, "", "dotwick_mapcheck: unknown option -x\n" + usage},
        {sound, 0, sound + ": sound\n", ""},
        {"-- " + sound, 0, sound + ": sound\n", ""},
        {"-- --help", 1, "--help: cannot be read", ""},
        // A report lost on the way out is a failure, said on stderr.
        {sound, 1, "", lost + "No space left on device\n", "/dev/full"},
        {"--version", 1, "", lost + "No space left on device\n", "/dev/full"},
        {"--help", 1, "", lost + "Bad file descriptor\n", "&-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args + " >" + c.to);
        const std::string out = dir_ + "/out", err = dir_ + "/err";
        const std::string to = c.to.empty() ? out : c.to;
        std::remove(out.c_str());
        const std::string command = "cd " + dir_ + " && " DOTWICK_MAPCHECK " " + c.args + " >" + to + " 2>" + err;
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        EXPECT_EQ(slurp(out).compare(0, c.out_starts.size(), c.out_starts), 0) << slurp(out);
        EXPECT_EQ(slurp(err), c.err);
    }
}

// The checker's status and stderr with its stdout a pipe that no one reads
// any more, SIGPIPE at its default in the child as a shell gives it.
struct LostReader {
    int status = -1, signal = 0;
    std::string err;
};

LostReader run_with_lost_reader(const std::string &dir, const char *arg)
{
    LostReader run;
    const std::string err = dir + "/err";
    int ends[2];
    if (pipe(ends) != 0)
        return run;
    close(ends[0]);
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        dup2(ends[1], STDOUT_FILENO);
        std::FILE *to = std::freopen(err.c_str(), "w", stderr);
        if (!to)
            _exit(99);
        execl(DOTWICK_MAPCHECK, DOTWICK_MAPCHECK, arg, static_cast<char *>(nullptr));
        _exit(98);
    }
    close(ends[1]);
    int raw = 0;
    if (child < 0 || waitpid(child, &raw, 0) != child)
        return run;
    if (WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        run.signal = WTERMSIG(raw);
    run.err = slurp(err);
    return run;
}

TEST_F(MapCheckProgram, ReaderThatHasGoneIsAFailureWithALine)
{
    // "dotwick_mapcheck ... | true": no signal ends it, the loss is said.
    const std::string lost = "dotwick_mapcheck: the report could not be written: Broken pipe\n";
    const std::string sound = DATA + "/map00.txt";
    for (const char *arg : {sound.c_str(), "--version", "--help"}) {
        SCOPED_TRACE(arg);
        const LostReader run = run_with_lost_reader(dir_, arg);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, lost);
    }
}

}  // namespace
