// The maze link's form: every set comes back as it went, within the
// longest fragment read; a fragment that is cut, of another version, of
// stray characters, too long or damaged is refused with the words that say
// so and leaves the set as it was; the map file form is 20 lines of 30.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mapcheck/maze_link.h"

namespace {

// These tests turn three-maze sets into link text and back, and check that broken links are
// refused. Map files are read into a flat run of cells, one maze after another. One test sends
// many sets through writer and reader and compares the cells; another alters one good link in many
// ways and looks at error, words and untouched set. The last compares the writer of map files with
// the shipped files byte by byte. The path constants carry no closing slash, since the callers add
// it.
const std::string MAPS = DOTWICK_TEST_MAPS;
const std::string DATA = DOTWICK_DATA_MAPS;

// The first MAZE_CELLS map characters of a file, padded with dots.
void read_maze(const std::string &path, char *cells)
{
    // Filling first means a short or missing file still leaves all 600 cells defined: the
    // assertion below returns from this helper only, and the caller goes on with a maze of dots.
    std::memset(cells, '.', MAZE_CELLS);
    std::FILE *file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    int c, n = 0;
    // The count is tested before the read, so nothing is written past the last cell. The NUL test
    // is needed because strchr also finds the terminator of its string; line ends are skipped as
    // they are not map characters.
    while (n < MAZE_CELLS && (c = std::fgetc(file)) != EOF)
        if (c && std::strchr("#.@=<>", c))
            cells[n++] = static_cast<char>(c);
    std::fclose(file);
}

std::string link_of(const MazeSet &set)
{
    char out[LINK_ROOM];
    const std::int32_t n = make_link(&set, out);
    // Equal lengths show that the returned count leaves out the terminator and that no NUL stands
    // inside the link.
    EXPECT_EQ(n, static_cast<std::int32_t>(std::strlen(out)));
    return std::string(out, static_cast<std::size_t>(n));
}

LinkRead read_text(const std::string &text, MazeSet *set)
{
    // The length travels with the pointer, so a NUL inside the text reaches the reader as a
    // character and does not end the link early.
    return read_link(text.data(), static_cast<std::int32_t>(text.size()), set);
}

std::string words_of(const LinkRead &read)
{
    char words[LINK_WORDS_ROOM];
    link_words(&read, words, sizeof words);
    return words;
}

MazeSet shipped_set()
{
    MazeSet set;
    // Maze i starts at cell i * 600, so the third fills cells 1200 to 1799.
    for (std::int32_t i = 0; i < SET_MAZES; ++i)
        read_maze(DATA + "/" + MAP_FILE_NAMES[i], set.cells + i * MAZE_CELLS);
    return set;
}

TEST(MazeLink, EverySetComesBackAsItWentWithinTheLongestFragment)
{
    // the shipped set, the fixtures three at a time, every cell its own
    // run, one character throughout, and each of the six in turn
    std::vector<MazeSet> sets = {shipped_set()};
    const std::vector<std::string> fixtures = {
        "two_starts", "all_starts", "gate_loop", "lost_pellet", "long", "short", "editor_drawn"};
    // The window slides by one name: seven fixtures give five sets, f = 0 to 4, and most names
    // turn up in more than one place of a set. Adding 2 on the left avoids an unsigned
    // subtraction.
    for (std::size_t f = 0; f + 2 < fixtures.size(); ++f) {
        MazeSet set;
        for (std::int32_t i = 0; i < SET_MAZES; ++i)
            read_maze(MAPS + "/" + fixtures[f + static_cast<std::size_t>(i)] + ".txt",
                      set.cells + i * MAZE_CELLS);
        sets.push_back(set);
    }
    const char *chars = "#.@=<>";
    for (int k = 0; k < 8; ++k) {
        MazeSet set;
        for (std::int32_t i = 0; i < SET_CELLS; ++i)
            set.cells[i] = k < 6 ? chars[k] : chars[(i * (k == 6 ? 1 : 7)) % 6];
        sets.push_back(set);
    }
    for (const MazeSet &set : sets) {
        const std::string link = link_of(set);
        // With a start position of 0, rfind can match only at the front, so 0 means the link
        // begins with the version mark.
        EXPECT_EQ(link.rfind("maze=1.", 0), 0u) << link;
        EXPECT_LE(link.size(), static_cast<std::size_t>(LINK_MAX_CHARS));
        MazeSet back;
        // A whole address stands before the fragment here, while the refusal cases pass a bare
        // one; the reader has to take both.
        const LinkRead read = read_text("https://example.org/dotwick/editor.html#" + link, &back);
        // This must stop the test on failure, as back is not initialised and holds cells only
        // after a good read.
        ASSERT_EQ(read.error, LINK_OK) << words_of(read);
        EXPECT_EQ(std::memcmp(back.cells, set.cells, SET_CELLS), 0) << link;
    }
}

TEST(MazeLink, RefusedFragmentsSayWhyAndLeaveTheSet)
{
    // The first seven characters are "maze=1.", so cell data starts at index 7. The cuts below
    // rely on it: substr(6) keeps the dot, substr(7) drops it.
    const std::string good = link_of(shipped_set());
    struct Case {
        std::string fragment;
        std::int32_t error;
        // Only a part of the message is needed, so a case can leave out what depends on the
        // shipped maps, such as the number of cells read before a cut.
        std::string words;
    };
    // Places are counted from 1 within the fragment: a character put at index 9 is reported as
    // place 10, and the "<" at index 7 as place 8.
    const std::vector<Case> cases = {
        {good.substr(0, 30), LINK_CUT_SHORT, "the link is cut short: it ends after "},
        {good.substr(0, good.size() - 1), LINK_CUT_SHORT, "the link is cut short"},
        {"maze=1", LINK_CUT_SHORT, "the link is cut short: it ends after 0 of its 1800 cells"},
        {good + "A", LINK_TOO_MUCH, "the link is damaged: it goes on after its last cell"},
        {"maze=2" + good.substr(6), LINK_UNKNOWN_VERSION,
         "the link is of version 2, which this program cannot read (it reads version 1)"},
        {"maze=123456789012" + good.substr(6), LINK_UNKNOWN_VERSION,
         "the link is of a version this program cannot read (it reads version 1)"},
        {"maze=." + good.substr(7), LINK_NO_VERSION, "the link names no version"},
        {"maze=x1.AAAA", LINK_NO_VERSION, "the link names no version"},
        {"mazes=1.AAAA", LINK_NO_MAZE, "the link holds no maze"},
        {"", LINK_NO_MAZE, "the link holds no maze"},
        {good.substr(0, 9) + "*" + good.substr(10), LINK_BAD_CHARACTER,
         "the link holds a character that no maze link holds, at place 10 of its fragment"},
        {good.substr(0, 9) + std::string(1, '\0') + good.substr(10), LINK_BAD_CHARACTER, "at place 10"},
        {good.substr(0, 9) + "=" + good.substr(10), LINK_BAD_CHARACTER, "at place 10"},
        {good.substr(0, 9) + "%0A" + good.substr(10), LINK_BAD_CHARACTER, "at place 10"},
        {"maze=1.<script>", LINK_BAD_CHARACTER, "at place 8"},
        {"maze=1." + std::string(LINK_MAX_CHARS, 'A'), LINK_TOO_LONG,
         "the link is too long: its fragment has more than 2000 characters"},
        {"maze=1.AAAA", LINK_BAD_RUN, "the link is damaged: it names a cell that no maze holds"},
        {"maze=1.4g", LINK_BAD_RUN, "no maze holds"},  // a run of character number 7
    };
    for (const Case &c : cases) {
        // A fresh set for each case keeps a change made by one refusal from showing up in the
        // next.
        MazeSet set = shipped_set();
        const LinkRead read = read_text(c.fragment, &set);
        EXPECT_EQ(read.error, c.error) << c.fragment << ": " << words_of(read);
        EXPECT_NE(words_of(read).find(c.words), std::string::npos) << c.fragment << ": " << words_of(read);
        EXPECT_EQ(std::memcmp(set.cells, shipped_set().cells, SET_CELLS), 0) << c.fragment;
    }
}

TEST(MazeLink, TheFileFormIsTwentyLinesOfThirty)
{
    const MazeSet set = shipped_set();
    for (std::int32_t i = 0; i < SET_MAZES; ++i) {
        char text[MAZE_FILE_BYTES];
        maze_file_text(set.cells + i * MAZE_CELLS, text);
        std::FILE *file = std::fopen((DATA + "/" + MAP_FILE_NAMES[i]).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // The spare byte lets a file that is longer than the form show itself: n then differs from
        // the size of text and the comparison fails.
        char shipped[MAZE_FILE_BYTES + 1];
        const std::size_t n = std::fread(shipped, 1, sizeof shipped, file);
        std::fclose(file);
        EXPECT_EQ(std::string(text, sizeof text), std::string(shipped, n)) << MAP_FILE_NAMES[i];
    }
}

}  // namespace
