// The page's intake of a picked map file (web/map_intake.cpp), built here
// natively: what it keeps of a file, slice by slice as the page reads it,
// must give the game's reader the same maze, start and ending as the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/maze.h"
#include "game/rules.h"

extern "C" {
unsigned char *map_slice();
std::int32_t map_slice_bytes();
std::int32_t map_cells();
std::int32_t map_keep_cells(std::int32_t n, std::int32_t cells_left);
}

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the page keeps of bytes, handed over slice_bytes at a time (at most
// the module's buffer), as keptOfMap in web/page.js does.
std::string kept_of(const std::string &bytes, std::int32_t slice_bytes)
{
    slice_bytes = std::min(slice_bytes, map_slice_bytes());
    std::string kept;
    std::int32_t cells_left = map_cells();
    for (std::size_t read = 0; read < bytes.size() && cells_left > 0; read += slice_bytes) {
        const std::int32_t n = static_cast<std::int32_t>(
            std::min<std::size_t>(slice_bytes, bytes.size() - read));
        std::copy_n(bytes.data() + read, n, map_slice());
        const std::int32_t taken = map_keep_cells(n, cells_left);
        kept.append(reinterpret_cast<const char *>(map_slice()), taken);
        cells_left -= taken;
    }
    return kept;
}

// What the game's reader makes of bytes: the ending, the start and every cell.
struct Reading {
    MapEnd end;
    std::int32_t start_x, start_y;
    std::vector<unsigned char> cells;
    bool operator==(const Reading &o) const
    {
        return end == o.end && start_x == o.start_x && start_y == o.start_y && cells == o.cells;
    }
};

Reading read_of(const std::string &bytes)
{
    Game *game = new_maze_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    testing::internal::CaptureStderr();  // "Unexpected EOF in" for a short file
    const MapEnd end = read_map_bytes(game, reinterpret_cast<const unsigned char *>(bytes.data()),
                                      static_cast<std::int32_t>(bytes.size()), "picked");
    testing::internal::GetCapturedStderr();
    Reading r{end, game->player.start_x, game->player.start_y, {}};
    for (std::int32_t row = 0; row < PLAYFIELD_ROWS; ++row)
        r.cells.insert(r.cells.end(), game->maze[row], game->maze[row] + PLAYFIELD_COLS);
    delete_maze_game(game);
    return r;
}

// Files the page may be handed: the shipped maps and test maps, as they are,
// with CR LF line ends, with every byte value between their lines, cut
// short, and followed by far more than a slice of further map characters.
std::vector<std::string> picked_files()
{
    std::vector<std::string> files;
    for (const char *name : MAP_FILE_NAMES)
        files.push_back(read_file(std::string(DOTWICK_DATA_MAPS) + "/" + name));
    for (const char *name : {"short.txt", "long.txt", "two_starts.txt", "no_start.txt"})
        files.push_back(read_file(std::string(DOTWICK_TEST_MAPS) + "/" + name));
    const std::string map = files.front();
    std::string crlf, every_byte;
    for (char c : map) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    for (char c : map) {
        every_byte += c;
        if (c == '\n')
            for (int b = 0; b < 256; ++b)
                every_byte += static_cast<char>(b);
    }
    files.push_back(crlf);
    files.push_back(every_byte);
    files.push_back(map.substr(0, map.size() / 2));
    files.push_back(map + std::string(3 * map_slice_bytes(), '#'));
    files.push_back("");
    return files;
}

TEST(MapIntake, TheKeptCharactersReadAsTheWholeFileDoes)
{
    const std::vector<std::string> files = picked_files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Reading whole = read_of(files[i]);
        for (std::int32_t slice : {1, 7, 601, 1 << 16}) {
            const std::string kept = kept_of(files[i], slice);
            EXPECT_LE(kept.size(), static_cast<std::size_t>(map_cells())) << "file " << i;
            EXPECT_TRUE(read_of(kept) == whole) << "file " << i << ", slices of " << slice;
        }
    }
}

TEST(MapIntake, KeepsOnlyMapCharactersAndStopsAtTheLastCell)
{
    const std::string bytes = std::string("#\r\n.x<\0o@ =", 12);
    const struct {
        std::int32_t cells_left;
        const char *kept;
    } cases[] = {{0, ""}, {3, "#.<"}, {5, "#.<@="}, {600, "#.<@="}};
    for (const auto &c : cases) {
        std::copy(bytes.begin(), bytes.end(), map_slice());
        const std::int32_t n = map_keep_cells(static_cast<std::int32_t>(bytes.size()), c.cells_left);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(map_slice()), n), c.kept)
            << c.cells_left << " cells left";
    }
}

}  // namespace
