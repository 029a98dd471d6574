// The maze link's form (written out in maze_link.h): a set of three mazes
// as runs of map characters, packed in bits, written in base64url.
#include "mapcheck/maze_link.h"

#include <cstdio>
#include <cstring>

namespace {

// The map characters in the order of their 3-bit numbers.
constexpr char RUN_CHARS[] = "#.@=<>";
constexpr std::int32_t RUN_CHAR_COUNT = sizeof RUN_CHARS - 1;
constexpr std::int32_t CHAR_BITS = 3;
constexpr std::int32_t LONGEST_RUN = MAZE_CELLS;

constexpr char BASE64URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::int32_t SIXTET = 6;

constexpr const char KEY[] = "maze=";
constexpr std::int32_t KEY_CHARS = sizeof KEY - 1;

// The 6-bit value of a base64url character, or -1.
int sixtet_of(unsigned char c)
{
    const char *at = c ? std::strchr(BASE64URL, c) : nullptr;
    return at ? static_cast<int>(at - BASE64URL) : -1;
}

// The number of a map character; a byte that is none counts as a dot.
std::int32_t run_number(char c)
{
    const char *at = c ? std::strchr(RUN_CHARS, c) : nullptr;
    return at ? static_cast<std::int32_t>(at - RUN_CHARS) : 1;
}

// Bits written into base64url characters, six at a time.
struct BitWriter {
    char *out;
    std::int32_t chars;
    std::int32_t pending;  // bits not yet written, the oldest highest
    std::int32_t count;    // how many
};

void put_bits(BitWriter *w, std::int32_t value, std::int32_t bits)
{
    for (std::int32_t i = bits - 1; i >= 0; --i) {
        w->pending = w->pending << 1 | (value >> i & 1);
        if (++w->count == SIXTET) {
            w->out[w->chars++] = BASE64URL[w->pending];
            w->pending = 0;
            w->count = 0;
        }
    }
}

// Pads the last character with 0 bits.
void flush_bits(BitWriter *w)
{
    if (w->count > 0)
        put_bits(w, 0, SIXTET - w->count);
}

// How many binary digits v > 0 has.
std::int32_t digits_of(std::int32_t v)
{
    std::int32_t n = 0;
    for (; v > 0; v >>= 1)
        ++n;
    return n;
}

void put_run(BitWriter *w, std::int32_t number, std::int32_t length)
{
    put_bits(w, number, CHAR_BITS);
    const std::int32_t digits = digits_of(length);
    put_bits(w, 0, digits - 1);
    put_bits(w, length, digits);
}

// Bits read from base64url characters.
struct BitReader {
    const char *text;
    std::int32_t n;
    std::int32_t next;     // the next character's place
    std::int32_t pending;  // bits of the last character not yet taken
    std::int32_t count;
    std::int32_t bad_at;   // set when a character was not base64url
};

// The next bit, or -1 when the characters have ended (or one was bad).
int take_bit(BitReader *r)
{
    if (r->count == 0) {
        if (r->next >= r->n)
            return -1;
        const int v = sixtet_of(static_cast<unsigned char>(r->text[r->next]));
        if (v < 0) {
            r->bad_at = r->next;
            return -1;
        }
        ++r->next;
        r->pending = v;
        r->count = SIXTET;
    }
    --r->count;
    return r->pending >> r->count & 1;
}

// Reads bits bits into *value; false when the characters end first.
bool take_bits(BitReader *r, std::int32_t bits, std::int32_t *value)
{
    *value = 0;
    for (std::int32_t i = 0; i < bits; ++i) {
        const int bit = take_bit(r);
        if (bit < 0)
            return false;
        *value = *value << 1 | bit;
    }
    return true;
}

// How one run's read ended.
enum RunRead { RUN_READ, RUN_ENDED, RUN_BAD };

RunRead take_run(BitReader *r, std::int32_t *number, std::int32_t *length)
{
    if (!take_bits(r, CHAR_BITS, number))
        return RUN_ENDED;
    std::int32_t zeros = 0;
    int bit;
    while ((bit = take_bit(r)) == 0)
        if (++zeros >= digits_of(LONGEST_RUN))
            return RUN_BAD;
    if (bit < 0)
        return RUN_ENDED;
    std::int32_t rest;
    if (!take_bits(r, zeros, &rest))
        return RUN_ENDED;
    *length = 1 << zeros | rest;
    return *number < RUN_CHAR_COUNT ? RUN_READ : RUN_BAD;
}

LinkRead failed(std::int32_t error)
{
    return LinkRead{error, 0, 0, 0};
}

// Reads the runs of the set from the body (the characters after the
// version's "."), which starts at place first of the fragment.
LinkRead read_body(const char *fragment, std::int32_t n, std::int32_t first, MazeSet *set)
{
    static MazeSet read;
    BitReader r{fragment, n, first, 0, 0, -1};
    std::int32_t cell = 0;
    while (cell < SET_CELLS) {
        std::int32_t number, length;
        const RunRead run = take_run(&r, &number, &length);
        if (r.bad_at >= 0)
            return LinkRead{LINK_BAD_CHARACTER, r.bad_at + 1, 0, 0};
        if (run == RUN_ENDED)
            return LinkRead{LINK_CUT_SHORT, 0, cell, 0};
        const std::int32_t maze_end = (cell / MAZE_CELLS + 1) * MAZE_CELLS;
        if (run == RUN_BAD || cell + length > maze_end)
            return failed(LINK_BAD_RUN);
        std::memset(read.cells + cell, RUN_CHARS[number], static_cast<std::size_t>(length));
        cell += length;
    }
    if (r.pending & ((1 << r.count) - 1))
        return failed(LINK_TOO_MUCH);
    for (std::int32_t i = r.next; i < n; ++i)
        if (sixtet_of(static_cast<unsigned char>(fragment[i])) < 0)
            return LinkRead{LINK_BAD_CHARACTER, i + 1, 0, 0};
    if (r.next < n)
        return failed(LINK_TOO_MUCH);
    *set = read;
    return failed(LINK_OK);
}

}  // namespace

std::int32_t make_link(const MazeSet *set, char *out)
{
    std::int32_t at = std::snprintf(out, LINK_ROOM, "%s%d.", KEY, LINK_VERSION);
    BitWriter w{out + at, 0, 0, 0};
    for (std::int32_t cell = 0; cell < SET_CELLS;) {
        const std::int32_t number = run_number(set->cells[cell]);
        const std::int32_t maze_end = (cell / MAZE_CELLS + 1) * MAZE_CELLS;
        std::int32_t length = 1;
        while (cell + length < maze_end && run_number(set->cells[cell + length]) == number)
            ++length;
        put_run(&w, number, length);
        cell += length;
    }
    flush_bits(&w);
    at += w.chars;
    out[at] = '\0';
    return at;
}

LinkRead read_link(const char *text, std::int32_t n, MazeSet *set)
{
    const void *hash = std::memchr(text, '#', static_cast<std::size_t>(n));
    if (hash) {
        const std::int32_t skip = static_cast<std::int32_t>(static_cast<const char *>(hash) - text) + 1;
        text += skip;
        n -= skip;
    }
    if (n > LINK_MAX_CHARS)
        return failed(LINK_TOO_LONG);
    if (n < KEY_CHARS || std::memcmp(text, KEY, KEY_CHARS) != 0)
        return failed(LINK_NO_MAZE);
    std::int32_t at = KEY_CHARS;
    std::int64_t version = 0;
    for (; at < n && text[at] >= '0' && text[at] <= '9'; ++at)
        version = version < INT32_MAX ? version * 10 + (text[at] - '0') : version;
    if (at == KEY_CHARS || at == n || text[at] != '.')
        return failed(at == n && at > KEY_CHARS ? LINK_CUT_SHORT : LINK_NO_VERSION);
    if (version != LINK_VERSION)
        return LinkRead{LINK_UNKNOWN_VERSION, 0, 0,
                        version < INT32_MAX ? static_cast<std::int32_t>(version) : -1};
    return read_body(text, n, at + 1, set);
}

void link_words(const LinkRead *read, char *out, std::int32_t room)
{
    const auto size = static_cast<std::size_t>(room);
    switch (read->error) {
    case LINK_OK: std::snprintf(out, size, "the link holds a set of %d mazes", SET_MAZES); break;
    case LINK_NO_MAZE: std::snprintf(out, size, "the link holds no maze: its fragment does not begin with \"%s\"", KEY); break;
    case LINK_TOO_LONG: std::snprintf(out, size, "the link is too long: its fragment has more than %d characters", LINK_MAX_CHARS); break;
    case LINK_NO_VERSION: std::snprintf(out, size, "the link names no version of its form after \"%s\"", KEY); break;
    case LINK_UNKNOWN_VERSION:
        if (read->version >= 0)
            std::snprintf(out, size, "the link is of version %d, which this program cannot read (it reads version %d)", read->version, LINK_VERSION);
        else
            std::snprintf(out, size, "the link is of a version this program cannot read (it reads version %d)", LINK_VERSION);
        break;
    case LINK_BAD_CHARACTER: std::snprintf(out, size, "the link holds a character that no maze link holds, at place %d of its fragment", read->at); break;
    case LINK_CUT_SHORT: std::snprintf(out, size, "the link is cut short: it ends after %d of its %d cells", read->cells, SET_CELLS); break;
    case LINK_BAD_RUN: std::snprintf(out, size, "the link is damaged: it names a cell that no maze holds"); break;
    default: std::snprintf(out, size, "the link is damaged: it goes on after its last cell"); break;
    }
}

void maze_file_text(const char *maze, char *out)
{
    for (std::int32_t r = 0; r < PLAYFIELD_ROWS; ++r) {
        std::memcpy(out, maze + r * PLAYFIELD_COLS, PLAYFIELD_COLS);
        out[PLAYFIELD_COLS] = '\n';
        out += PLAYFIELD_COLS + 1;
    }
}

void set_name(const MazeSet *set, char *out)
{
    std::uint64_t h = 14695981039346656037ull;
    for (char c : set->cells)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    std::snprintf(out, SET_NAME_ROOM, "%016llx", static_cast<unsigned long long>(h));
}
