// The maze: the map reader, the wrapping cell lookup and the dot count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/game.h"
#include "game/maze.h"
#include "tests/fake_gfx.h"
#include "tests/scratch_dir.h"

namespace {

// Every map character in 20 lines of 30, and no start marker.
// clang-format off
const char *const PLAIN_MAP[PLAYFIELD_ROWS] = {
    "##############################", "#............##............#.#",
    "#@####.#####.##.#####.####@#.#", "#.####.#####.##.#####.####.#.#",
    "#..........................#.#", "#.####.##.########.##.####.#.#",
    "#......##....##....##......#.#", "######.#####.##.#####.#######.",
    "######.##..........##.#######.", "######.##.######=##.#######.#.",
    "..........#========#..........", "######.##.###==###.##.#######.",
    "######.##..........##.#######.", "######.##.########.##.#######.",
    "#............##............#.#", "#.####.#####.##.#####.####.#.#",
    "#@..##................##..@#.#", "###.##.##.########.##.##.###.#",
    "#......##....##....##......#.#", "##############################",
};
// clang-format on

// The code each map character stands for.
int code_of(char c)
{
    switch (c) {
    case '#': return CELL_WALL;
    case '.': return CELL_DOT;
    case '@': return CELL_PELLET;
    case '=': return CELL_GATE;
    // No character of PLAIN_MAP gets here. A marker would, and the tests expect a marker's cell to
    // load as empty.
    default: return CELL_EMPTY;
    }
}

// The rows of PLAIN_MAP, each ended by eol.
std::string plain_text(const char *eol)
{
    std::string text;
    for (const char *row : PLAIN_MAP)
        text += std::string(row) + eol;
    return text;
}

// PLAIN_MAP with one character replaced.
std::string with_cell(std::string text, int col, int row, char c)
{
    // A row takes 31 bytes, 30 cells and one line feed, so the text must come from
    // plain_text("\n"). Column 3 of row 5 is byte 5 * 31 + 3 = 158.
    text[static_cast<std::size_t>(row) * 31 + col] = c;
    return text;
}

// Fresh 30 x 20 game in a temporary directory of its own, maze and start
// filled with values that a load never stores.
class Maze : public testing::Test {
protected:
    static constexpr unsigned char UNTOUCHED = 7;

    void SetUp() override
    {
        dir_ = new_scratch_dir("maze");
        // A fatal failure in SetUp keeps the test body from running. With an empty dir_, write()
        // would build paths such as "/map.txt" at the root of the file system.
        ASSERT_NE(dir_, "");
        game_ = new_maze_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
        fill_map(game_->maze, PLAYFIELD_COLS, PLAYFIELD_ROWS, UNTOUCHED);
        // A marker gives a start in multiples of 20, so 15 and 12 cannot come from a map. Finding
        // them after a load shows that no marker was taken.
        game_->player.start_x = 15;
        game_->player.start_y = 12;
    }
    void TearDown() override
    {
        delete_maze_game(game_);
        delete_scratch_dir(dir_);
    }
    std::string write(const char *name, const std::string &text)
    {
        const std::string path = dir_ + "/" + name;
        std::FILE *f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return path;
    }
    // Loads the file and returns what the reader wrote to stderr.
    std::string load(const std::string &path)
    {
        // GoogleTest allows one capture of stderr at a time, so a test must not hold its own
        // capture while it calls load(). The tests that call read_map directly do their own
        // capturing.
        testing::internal::CaptureStderr();
        load_map(game_, path.c_str());
        return testing::internal::GetCapturedStderr();
    }
    void expect_plain_maze()
    {
        // ASSERT_EQ returns from this helper only: the first wrong cell ends the comparison, and
        // the calling test goes on with its next line.
        for (int r = 0; r < PLAYFIELD_ROWS; ++r)
            for (int c = 0; c < PLAYFIELD_COLS; ++c)
                ASSERT_EQ(game_->maze[r][c], code_of(PLAIN_MAP[r][c])) << c << "," << r;
    }
    void expect_untouched_maze()
    {
        for (int r = 0; r < PLAYFIELD_ROWS; ++r)
            for (int c = 0; c < PLAYFIELD_COLS; ++c)
                ASSERT_EQ(game_->maze[r][c], UNTOUCHED) << c << "," << r;
    }

    Game *game_ = nullptr;
    std::string dir_;
};

TEST_F(Maze, EveryLayoutOfTheSameCellsLoadsTheSame)
{
    std::string one_line;
    for (const char *row : PLAIN_MAP)
        one_line += row;
    std::string spaced;
    for (char c : one_line)
        spaced += std::string(1, c) + " \t";
    // The byte 0xff equals EOF once it is narrowed to a signed char, so a reader that kept its
    // input in a char would stop in this first line. None of the bytes put in here is a map
    // character or a marker.
    std::string stray = "Level 1: by hand\xff\x80\n";
    for (char c : one_line)
        stray += std::string(1, c) + (c == '#' ? "x9?\xe9" : "");
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"line feeds", plain_text("\n")},
        {"carriage returns and line feeds", plain_text("\r\n")},
        {"one line of 600", one_line},
        {"spaces and tabs between cells", spaced},
        {"letters, digits, punctuation and high bytes", stray},
    };
    // The text "one line of 600" ends right after its last cell, with no line feed. The empty
    // message expected below therefore also shows that the end of the file straight after cell 600
    // is not reported as too early.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this refill, the cells stored by the previous case would let a load that stores
        // nothing pass.
        fill_map(game_->maze, PLAYFIELD_COLS, PLAYFIELD_ROWS, UNTOUCHED);
        EXPECT_EQ(load(write("map.txt", c.text)), "");
        expect_plain_maze();
        EXPECT_EQ(game_->player.start_x, 15);
        EXPECT_EQ(game_->player.start_y, 12);
    }
}

// A cell is 20 units wide and high, and the start is the cell's corner: column 3 gives 3 * 20 = 60
// and row 5 gives 5 * 20 = 100. The marker replaces a wall here, so the empty cell comes from the
// marker itself.
TEST_F(Maze, MarkerInSixthLineFourthCharacterStartsAt60By100)
{
    load(write("map.txt", with_cell(plain_text("\n"), 3, 5, '<')));
    EXPECT_EQ(game_->maze[5][3], CELL_EMPTY);
    EXPECT_EQ(game_->player.start_x, 60);
    EXPECT_EQ(game_->player.start_y, 100);
}

TEST_F(Maze, LastOfSeveralMarkersGivesTheStartAndAllAreEmpty)
{
    std::string text = with_cell(plain_text("\n"), 4, 2, '<');
    // This marker comes later in reading order than the one in row 2, so its position wins: 9 * 20
    // = 180 and 7 * 20 = 140. The earlier one must still leave an empty cell behind.
    text = with_cell(text, 9, 7, '>');
    load(write("map.txt", text));
    EXPECT_EQ(game_->maze[2][4], CELL_EMPTY);
    EXPECT_EQ(game_->maze[7][9], CELL_EMPTY);
    EXPECT_EQ(game_->player.start_x, 180);
    EXPECT_EQ(game_->player.start_y, 140);
}

TEST_F(Maze, ReadingStopsAfterTheLastCell)
{
    // The 600 cells are complete before the extra line. If reading went on, its '<' would move the
    // start away from 15, 12.
    const std::string path = write("map.txt", plain_text("\n") + "<@@@@\n");
    EXPECT_EQ(load(path), "");
    expect_plain_maze();
    EXPECT_EQ(game_->player.start_x, 15);
    EXPECT_EQ(game_->player.start_y, 12);
}

TEST_F(Maze, ShortFileFillsWhatItHoldsPutsADotAndSaysWhere)
{
    // 100 cells: rows 0 to 2 and the first 10 cells of row 3, a marker among them.
    std::string text = with_cell(plain_text("\n"), 5, 3, '>').substr(0, 3 * 31 + 10);
    const std::string path = write("short.txt", text);
    EXPECT_EQ(load(path), "Unexpected EOF in " + path + "\n");
    for (int r = 0; r < PLAYFIELD_ROWS; ++r)
        for (int c = 0; c < PLAYFIELD_COLS; ++c) {
            // Cells are numbered in reading order. The text holds 3 * 31 + 10 = 103 bytes, three
            // of them line feeds, which leaves cells 0 to 99. Cell 100, column 10 of row 3, is
            // where the input ran out and gets the dot; the cells after it keep their old value.
            const int cell = r * 30 + c;
            int want = UNTOUCHED;
            if (cell < 100)
                want = r == 3 && c == 5 ? CELL_EMPTY : code_of(PLAIN_MAP[r][c]);
            else if (cell == 100)
                want = CELL_DOT;
            ASSERT_EQ(game_->maze[r][c], want) << c << "," << r;
        }
    EXPECT_EQ(game_->player.start_x, 100);
    EXPECT_EQ(game_->player.start_y, 60);
}

TEST_F(Maze, FileWithoutCellsPutsADotInTheFirstCellOnly)
{
    const struct {
        const char *name, *text;
    } cases[] = {{"empty.txt", ""}, {"stray.txt", "no map characters here\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fill_map(game_->maze, PLAYFIELD_COLS, PLAYFIELD_ROWS, UNTOUCHED);
        const std::string path = write(c.name, c.text);
        EXPECT_EQ(load(path), "Unexpected EOF in " + path + "\n");
        EXPECT_EQ(game_->maze[0][0], CELL_DOT);
        // The dot has been checked, so the cell is put back to let the helper compare the whole
        // maze, first cell included.
        game_->maze[0][0] = UNTOUCHED;
        expect_untouched_maze();
        EXPECT_EQ(game_->player.start_x, 15);
        EXPECT_EQ(game_->player.start_y, 12);
    }
}

TEST_F(Maze, NameThatCannotBeReadChangesNothing)
{
    // A FIFO would block the open and an endless device never ends: neither is
    // a regular file, so both are refused like a missing name.
    const std::string missing = dir_ + "/map01.txt";
    const std::string directory = dir_ + "/maps";
    const std::string fifo = dir_ + "/fifo.txt";
    const std::string endless = dir_ + "/zero.txt";
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", endless.c_str()), 0);
    // The maze is not refilled between the names, so a cell stored for one of them would fail the
    // checks of those after it as well.
    for (const std::string &path : {missing, directory, fifo, endless}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(load(path), "Error with file " + path + "\n");
        expect_untouched_maze();
        EXPECT_EQ(game_->player.start_x, 15);
        EXPECT_EQ(game_->player.start_y, 12);
    }
}

TEST_F(Maze, NamesInMessagesShowTheirControlCharactersEscaped)
{
    // A folder or file name from --maps must not reach the terminal raw.
    const struct {
        const char *name, *shown;
    } cases[] = {{"new\nline.txt", "new\\nline.txt"},
                 {"\x1b[2Jclear.txt", "\\x1b[2Jclear.txt"},
                 {"caf\xc3\xa9 tab\t.txt", "caf\xc3\xa9 tab\\t.txt"}};
    // The order matters: the first load needs the name to be missing, and write() then creates it
    // with 3 of the 600 cells. Both messages are thus checked with the same name. The two bytes of
    // the UTF-8 letter are expected unchanged, while line feed, escape and tab are spelled out.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(load(dir_ + "/" + c.name), "Error with file " + dir_ + "/" + c.shown + "\n");
        const std::string short_map = write(c.name, "#.#");
        EXPECT_EQ(load(short_map), "Unexpected EOF in " + dir_ + "/" + c.shown + "\n");
    }
}

TEST_F(Maze, NameSwappedForAFifoNeverBlocksTheOpen)
{
    // A child opens the name over and over while this process swaps a
    // regular file and a FIFO under it as fast as it can. The FIFO, had an
    // open caught it, would wait for a writer for ever; every open must
    // instead give the map or nothing at once.
    constexpr int OPENS = 20000;
    const std::string name = dir_ + "/map00.txt";
    const std::string file = write("file.txt", plain_text("\n"));
    const std::string fifo = dir_ + "/fifo.txt";
    const std::string spare = dir_ + "/spare.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(link(file.c_str(), name.c_str()), 0);
    // The child reports through its exit status alone and leaves by _exit, so it runs none of the
    // exit handlers and flushes none of the buffers it inherited from the test process.
    const pid_t opener = fork();
    ASSERT_GE(opener, 0);
    if (opener == 0) {
        int opened = 0;
        for (int i = 0; i < OPENS; ++i) {
            // A null result is a fair answer when the FIFO holds the name, so it is just not
            // counted. At least one open must succeed, or the child ends with 3 and the test would
            // have shown nothing about the map.
            if (std::FILE *f = open_regular_file(name.c_str())) {
                if (std::fgetc(f) != '#')
                    _exit(2);  // opened something that is not the map
                std::fclose(f);
                ++opened;
            }
        }
        _exit(opened > 0 ? 0 : 3);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, waitpid answers 0 while the child still runs, so the swapping lasts exactly as
    // long as the opens do. A result of -1 also ends the loop and is caught by the comparison with
    // opener below.
    for (int i = 0; (ended = waitpid(opener, &status, WNOHANG)) == 0; ++i) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The child must be killed and reaped before FAIL returns, otherwise it would stay
            // blocked on the FIFO after the test is over.
            kill(opener, SIGKILL);
            waitpid(opener, &status, 0);
            FAIL() << "an open waited on the FIFO";
        }
        // link then rename: the name is replaced in one step, never missing.
        const std::string &next = i % 2 ? file : fifo;
        // The two sources have to alternate, starting with the FIFO because the name begins as the
        // regular file. Renaming one hard link over another link to the same file does nothing and
        // leaves the spare name in place, and each later link() would then fail because it exists.
        if (link(next.c_str(), spare.c_str()) == 0)
            rename(spare.c_str(), name.c_str());
    }
    ASSERT_EQ(ended, opener);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not the map, 3: the map never opened";
}

// A file to write (a demo) whose name is a FIFO: with no reader the open
// fails at once, with one it is let go; a plain file is emptied and written.
TEST_F(Maze, AFileToWriteIsNeverAFifoWaitedOn)
{
    const std::string fifo = dir_ + "/fifo.dwd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EXIT(
        {
            alarm(10);  // an open that waits ends here, by the signal
            std::_Exit(open_file_to_write(fifo.c_str()) == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(open_file_to_write(fifo.c_str()), nullptr) << "a FIFO with a reader is not written either";
    close(reader);

    const std::string plain = write("demo.dwd", "older and longer bytes");
    std::FILE *file = open_file_to_write(plain.c_str());
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);
    std::FILE *back = std::fopen(plain.c_str(), "rb");
    ASSERT_NE(back, nullptr);
    char text[32] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, back), 3u);
    std::fclose(back);
    EXPECT_STREQ(text, "new");
}

// A stream that never ends: its text, then zero bytes for ever.
struct Endless {
    std::string text;
    long long served;
};

ssize_t read_endless(void *cookie, char *buf, std::size_t size)
{
    // The count of bytes served is kept across calls and is the position in the stream. Each call
    // fills the whole buffer, and since a read of 0 would mean end of file, the stream never
    // reports one.
    Endless *e = static_cast<Endless *>(cookie);
    for (std::size_t i = 0; i < size; ++i, ++e->served)
        buf[i] = e->served < static_cast<long long>(e->text.size()) ? e->text[e->served] : '\0';
    return static_cast<ssize_t>(size);
}

// The callback takes no argument, so its count has to live outside it. A test must set it to 0
// before reading.
int questions_asked = 0;

bool keep_reading_twice()
{
    // The first two questions are answered with true and the third with false.
    return ++questions_asked < 3;
}

TEST_F(Maze, ReadOfAStreamThatNeverEndsStopsWhenTheCallerSays)
{
    // The first 100 cells of the plain map, then nothing but bytes that are
    // no map character: the reader asks after each mebibyte of them.
    const std::string all = plain_text("");
    // Rows joined with no line end make the index in the text equal to the cell number. The object
    // must outlive the stream, which holds a pointer to it.
    Endless endless{all.substr(0, 100), 0};
    cookie_io_functions_t io{read_endless, nullptr, nullptr, nullptr};
    std::FILE *file = fopencookie(&endless, "rb", io);
    ASSERT_NE(file, nullptr);
    questions_asked = 0;
    testing::internal::CaptureStderr();
    read_map(game_, file, "endless", keep_reading_twice);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::fclose(file);
    EXPECT_EQ(questions_asked, 3);
    // Three questions, one for each mebibyte, mean about 3 MiB read. The fourth leaves room for
    // what the stream buffers ahead.
    EXPECT_LT(endless.served, 100 + 4 * (1LL << 20));
    // Stopping at the caller's word stores the same dot as a short file does, here in cell 100,
    // but writes no message.
    for (int i = 0; i < 600; ++i) {
        const int expected = i < 100 ? code_of(all[i]) : (i == 100 ? int{CELL_DOT} : int{UNTOUCHED});
        ASSERT_EQ(game_->maze[i / 30][i % 30], expected) << i;
    }
}

TEST_F(Maze, ReadsAnOpenStreamAsItReadsAFile)
{
    const std::string text = with_cell(plain_text("\n"), 3, 5, '>');
    // The cast is harmless because the stream is opened for reading only and does not write to the
    // string.
    std::FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    ASSERT_NE(file, nullptr);
    testing::internal::CaptureStderr();
    read_map(game_, file, "memory");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::fclose(file);
    EXPECT_EQ(game_->player.start_x, 60);
    EXPECT_EQ(game_->player.start_y, 100);
    EXPECT_EQ(game_->maze[5][3], CELL_EMPTY);
    // The marker emptied a cell that is a wall in PLAIN_MAP. Putting the wall back lets the helper
    // compare all the others.
    game_->maze[5][3] = static_cast<unsigned char>(code_of(PLAIN_MAP[5][3]));
    expect_plain_maze();
}

TEST_F(Maze, ClearedMazeStaysClearedWhenTheNextFileIsMissing)
{
    fill_map(game_->maze, PLAYFIELD_COLS, PLAYFIELD_ROWS, CELL_EMPTY);
    // A missing file stores nothing, not even the dot that a file without cells leaves in the
    // first cell, so the count stays 0.
    load(dir_ + "/map02.txt");
    EXPECT_EQ(count_dots(game_), 0);
}

TEST_F(Maze, CellLookupWrapsAtEveryEdge)
{
    // clang-format off
    const struct {
        // x and y are positions, col and row the expected cell. The field is 600 by 400, and
        // positions wrap before they are divided by 20. Plain division would turn -1 into 0, but
        // it must give column 29. INT_MAX leaves 247 after whole widths of 600, hence column 12;
        // INT_MIN wraps to 352 in both directions, hence 17.
        std::int32_t x, y, col, row;
    } cases[] = {
        {0, 0, 0, 0},          {19, 19, 0, 0},     {20, 20, 1, 1},
        {-1, -1, 29, 19},      {600, 400, 0, 0},   {619, 0, 0, 0},
        {620, 0, 1, 0},        {-601, 0, 29, 0},   {0, 400, 0, 0},
        {0, 410, 0, 0},        {0, -1, 0, 19},     {599, 399, 29, 19},
        {-600, -400, 0, 0},    {1210, 830, 0, 1},  {INT_MAX, 0, 12, 0},
        {INT_MIN, INT_MIN, 17, 17},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(map_cell(game_, c.x, c.y), &game_->maze[c.row][c.col])
            << "(" << c.x << ", " << c.y << ")";
}

TEST_F(Maze, DotCountIgnoresPelletsWallsAndEmptyCells)
{
    fill_map(game_->maze, PLAYFIELD_COLS, PLAYFIELD_ROWS, CELL_PELLET);
    game_->maze[0][0] = CELL_WALL;
    game_->maze[19][29] = CELL_EMPTY;
    EXPECT_EQ(count_dots(game_), 0);
    game_->maze[3][4] = CELL_DOT;
    game_->maze[19][0] = CELL_DOT;
    EXPECT_EQ(count_dots(game_), 2);
    load(write("map.txt", plain_text("\n")));
    // The expected number is counted from the map's text, not from the loaded maze, so it does not
    // depend on the reader.
    int dots = 0;
    for (const char *row : PLAIN_MAP)
        for (const char *c = row; *c; ++c)
            dots += *c == '.';
    EXPECT_EQ(count_dots(game_), dots);
}

// The reader and the lookup take their sizes from the record.
TEST(SmallMaze, ReadsAndWrapsByTheRecordsSize)
{
    Game *game = new_maze_game(4, 3);
    char tmpl[] = "/tmp/dotwick-maze-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    const char text[] = "#.@=\n.<..\n####\n";
    // This is the POSIX write, as a plain TEST has no fixture helper of that name. The size leaves
    // out the terminating null byte.
    ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(fd);
    testing::internal::CaptureStderr();
    load_map(game, tmpl);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::remove(tmpl);
    EXPECT_EQ(game->maze[0][3], CELL_GATE);
    EXPECT_EQ(game->player.start_x, 20);
    EXPECT_EQ(game->player.start_y, 20);
    // One dot in the first row and three around the marker in the second make 4.
    EXPECT_EQ(count_dots(game), 4);
    // This field is 80 by 60, so -1, -1 falls in the last cell and 80, 60 is back at the first. 99
    // and 79 both leave 19, still inside the first cell.
    EXPECT_EQ(map_cell(game, -1, -1), &game->maze[2][3]);
    EXPECT_EQ(map_cell(game, 80, 60), &game->maze[0][0]);
    EXPECT_EQ(map_cell(game, 99, 79), &game->maze[0][0]);
    delete_maze_game(game);
}

TEST(MazeGame, HoldsAnEmptyMazeAndNothingElse)
{
    // A block of the record's size left scribbled on, for the record to reuse.
    xfree(std::memset(xmalloc(sizeof(Game)), 0x5a, sizeof(Game)));
    fake::reset();
    // Taken after the scribbled block has been freed, so that the difference counts only what
    // new_maze_game allocates.
    const std::int32_t before = outstanding;
    Game *game = new_maze_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    EXPECT_EQ(outstanding - before, 22);  // the record, the row array, 20 rows
    EXPECT_EQ(fake::live_windows(), 0);
    EXPECT_EQ(game->cols, 30);
    EXPECT_EQ(game->rows, 20);
    for (int r = 0; r < PLAYFIELD_ROWS; ++r)
        for (int c = 0; c < PLAYFIELD_COLS; ++c)
            ASSERT_EQ(game->maze[r][c], CELL_EMPTY) << c << "," << r;
    EXPECT_EQ(game->window, nullptr);
    EXPECT_EQ(game->canvas, nullptr);
    EXPECT_EQ(game->shown, nullptr);
    const Player &p = game->player;
    // clang-format off
    const std::int32_t numbers[] = {
        game->score,       game->last_score,   game->lives,      game->level,
        game->high_score,  game->frame_delay,  game->game_over,  game->level_done,
        game->fright_timer, game->fright_frames, p.x, p.y, p.dir, p.start_x, p.start_y,
    };
    // clang-format on
    for (std::int32_t n : numbers)
        EXPECT_EQ(n, 0);
    // The fields joined by a bitwise or give 0 only if each of them is 0.
    for (const Ghost &g : game->ghosts)
        EXPECT_EQ(g.speed | g.x | g.y | g.dir | g.home_x | g.home_y | g.state, 0);
    delete_maze_game(game);
    EXPECT_EQ(outstanding, before);
}

}  // namespace
