// dotwick_icon_png: writes the game's 32 x 32 icon (gfx/dotwick.xpm) as an
// RGBA PNG of SIZE x SIZE pixels, scaled by nearest neighbour so that its
// hard edges stay hard. Used at build time for the desktops' icon theme and the page's
// manifest; it needs no image library: each row is filtered by the one
// above, and the deflate stream repeats runs of bytes with fixed codes, so
// the scaled blocks of colour take a few bytes each.
// "maskable" makes the icon that a launcher may cut to any shape: the
// picture on an opaque ground, within the middle circle of 80 % that every
// shape keeps.
//
//   dotwick_icon_png SIZE OUT.png [maskable]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/dotwick.xpm"

namespace {

constexpr std::int32_t MAX_SIZE = 512;
constexpr std::int32_t MAX_COLOURS = 16;
constexpr std::int32_t ROW_BYTES = 1 + MAX_SIZE * 4;  // filter byte, then RGBA
constexpr std::int32_t MAX_MATCH = 258;            // deflate's longest repeat
constexpr std::int32_t ICON_SIZE = 32;

// One XPM colour: its key character and RGBA value.
struct Colour {
    char key;
    unsigned char rgba[4];
};

// The icon as indices into its colours, read from the XPM's text.
struct Picture {
    std::int32_t width;
    std::int32_t height;
    std::int32_t colours;
    Colour palette[MAX_COLOURS];
    unsigned char index[ICON_SIZE * ICON_SIZE];
};

// Scanlines of the scaled picture, then the zlib stream that holds them
// (at worst every byte a literal of 9 bits).
unsigned char scanlines[MAX_SIZE * ROW_BYTES];
unsigned char zlib_stream[MAX_SIZE * ROW_BYTES * 9 / 8 + 16];

// The value of one hexadecimal digit, or -1.
std::int32_t hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a colour line "K c VALUE", VALUE being None or #RRGGBB; false if it is neither.
bool read_colour(const char *line, Colour *colour)
{
    colour->key = line[0];
    if (std::strncmp(line + 1, " c ", 3) != 0)
        return false;
    const char *value = line + 4;
    if (std::strcmp(value, "None") == 0) {
        std::memset(colour->rgba, 0, 4);
        return true;
    }
    if (value[0] != '#' || std::strlen(value) != 7)
        return false;
    for (std::int32_t i = 0; i < 3; ++i) {
        const std::int32_t high = hex_digit(value[1 + 2 * i]);
        const std::int32_t low = hex_digit(value[2 + 2 * i]);
        if (high < 0 || low < 0)
            return false;
        colour->rgba[i] = static_cast<unsigned char>(high * 16 + low);
    }
    colour->rgba[3] = 255;
    return true;
}

// Reads the XPM array into the picture; false, with a message, if it is not
// a 32 x 32, one-character-a-pixel picture of known colours.
bool read_icon(Picture *picture)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t colours = 0;
    std::int32_t chars = 0;
    if (std::sscanf(dotwick_xpm[0], "%d %d %d %d", &width, &height, &colours, &chars) != 4 ||
        width != ICON_SIZE || height != ICON_SIZE || chars != 1 || colours < 1 || colours > MAX_COLOURS) {
        std::fprintf(stderr, "dotwick_icon_png: the icon is not a 32 x 32 XPM of one character a pixel\n");
        return false;
    }
    Colour *table = picture->palette;
    for (std::int32_t i = 0; i < colours; ++i) {
        if (!read_colour(dotwick_xpm[1 + i], &table[i])) {
            std::fprintf(stderr, "dotwick_icon_png: unknown colour line \"%s\"\n", dotwick_xpm[1 + i]);
            return false;
        }
    }
    picture->width = width;
    picture->height = height;
    picture->colours = colours;
    for (std::int32_t y = 0; y < height; ++y) {
        const char *row = dotwick_xpm[1 + colours + y];
        if (static_cast<std::int32_t>(std::strlen(row)) != width) {
            std::fprintf(stderr, "dotwick_icon_png: row %d is not %d pixels wide\n", y, width);
            return false;
        }
        for (std::int32_t x = 0; x < width; ++x) {
            std::int32_t found = -1;
            for (std::int32_t i = 0; i < colours; ++i)
                if (table[i].key == row[x])
                    found = i;
            if (found < 0) {
                std::fprintf(stderr, "dotwick_icon_png: pixel (%d, %d) has no colour\n", x, y);
                return false;
            }
            picture->index[y * width + x] = static_cast<unsigned char>(found);
        }
    }
    return true;
}

// The source pixel that the centre of target pixel i of size falls on.
std::int32_t nearest(std::int32_t i, std::int32_t size, std::int32_t source_size)
{
    return (2 * i + 1) * source_size / (2 * size);
}

// The palette index of the icon's ground: its first transparent colour, or 0.
std::int32_t ground_index(const Picture *picture)
{
    for (std::int32_t i = 0; i < picture->colours; ++i)
        if (picture->palette[i].rgba[3] == 0)
            return i;
    return 0;
}

// Fills the scanlines with the picture scaled to inner x inner in the middle
// of size x size, the rest its ground; with opaque, a transparent colour is
// black. Each row but the first is filtered by the row above (PNG's filter
// 2), so a row like the one above is zeros. Returns their length.
std::int32_t scale(const Picture *picture, std::int32_t size, std::int32_t inner, bool opaque)
{
    static const unsigned char black[4] = {0, 0, 0, 255};
    const std::int32_t row_bytes = 1 + size * 4;
    const std::int32_t offset = (size - inner) / 2;
    const std::int32_t ground = ground_index(picture);
    static unsigned char above[MAX_SIZE * 4];
    for (std::int32_t y = 0; y < size; ++y) {
        unsigned char *row = scanlines + y * row_bytes;
        row[0] = y == 0 ? 0 : 2;
        const bool in_y = y >= offset && y < offset + inner;
        const std::int32_t sy = in_y ? nearest(y - offset, inner, picture->height) : 0;
        for (std::int32_t x = 0; x < size; ++x) {
            const bool in = in_y && x >= offset && x < offset + inner;
            const std::int32_t sx = in ? nearest(x - offset, inner, picture->width) : 0;
            const Colour *c = &picture->palette[in ? picture->index[sy * picture->width + sx] : ground];
            const unsigned char *rgba = opaque && c->rgba[3] == 0 ? black : c->rgba;
            for (std::int32_t k = 0; k < 4; ++k) {
                const std::int32_t i = x * 4 + k;
                row[1 + i] = static_cast<unsigned char>(rgba[k] - (y == 0 ? 0 : above[i]));
                above[i] = rgba[k];
            }
        }
    }
    return size * row_bytes;
}

// The CRC-32 that PNG chunks carry (polynomial 0xEDB88320), continued from crc.
std::uint32_t crc32(std::uint32_t crc, const unsigned char *bytes, std::int32_t length)
{
    crc = ~crc;
    for (std::int32_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (std::int32_t bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The Adler-32 that closes a zlib stream.
std::uint32_t adler32(const unsigned char *bytes, std::int32_t length)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        a = (a + bytes[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// Writes value as four bytes, most significant first.
void put_u32(unsigned char *out, std::uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

// Bits written into zlib_stream, least significant first, as deflate packs them.
struct BitWriter {
    std::int32_t at;
    std::uint32_t bits;
    std::int32_t count;
};

void put_bits(BitWriter *w, std::uint32_t value, std::int32_t count)
{
    w->bits |= value << w->count;
    w->count += count;
    while (w->count >= 8) {
        zlib_stream[w->at++] = static_cast<unsigned char>(w->bits);
        w->bits >>= 8;
        w->count -= 8;
    }
}

// A Huffman code, sent most significant bit first.
void put_code(BitWriter *w, std::uint32_t code, std::int32_t length)
{
    std::uint32_t reversed = 0;
    for (std::int32_t i = 0; i < length; ++i)
        reversed |= ((code >> i) & 1u) << (length - 1 - i);
    put_bits(w, reversed, length);
}

// One symbol of deflate's fixed literal and length code.
void put_symbol(BitWriter *w, std::int32_t symbol)
{
    if (symbol < 144)
        put_code(w, 0x30u + static_cast<std::uint32_t>(symbol), 8);
    else if (symbol < 256)
        put_code(w, 0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
    else if (symbol < 280)
        put_code(w, static_cast<std::uint32_t>(symbol - 256), 7);
    else
        put_code(w, 0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
}

// A repeat of length (3 to 258) bytes from distance (1 to 32768) back.
void put_match(BitWriter *w, std::int32_t length, std::int32_t distance)
{
    static const std::int32_t length_base[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195,
                                                 227, 258};
    static const std::int32_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::int32_t l = 28;
    while (length_base[l] > length)
        --l;
    put_symbol(w, 257 + l);
    put_bits(w, static_cast<std::uint32_t>(length - length_base[l]), length_extra[l]);
    std::int32_t d = 0;  // distance codes: base 1, 2, 3, 4, 5, 7, 9, ..., two codes each extra bit
    std::int32_t base = 1;
    std::int32_t extra = 0;
    while (base + (1 << extra) <= distance) {
        base += 1 << extra;
        ++d;
        extra = d < 4 ? 0 : d / 2 - 1;
    }
    put_code(w, static_cast<std::uint32_t>(d), 5);
    put_bits(w, static_cast<std::uint32_t>(distance - base), extra);
}

// How many bytes from at repeat those distance back, up to MAX_MATCH.
std::int32_t match_length(const unsigned char *data, std::int32_t length, std::int32_t at,
                          std::int32_t distance)
{
    if (at < distance)
        return 0;
    std::int32_t n = 0;
    while (at + n < length && n < MAX_MATCH && data[at + n] == data[at + n - distance])
        ++n;
    return n;
}

// Wraps length bytes of data, rows of row_bytes, in a zlib stream of one
// block of fixed codes: each run of a byte or of a pixel, or a part of the
// row above, as repeats; returns its length.
std::int32_t deflate(const unsigned char *data, std::int32_t length, std::int32_t row_bytes)
{
    zlib_stream[0] = 0x78;  // deflate, 32 KiB window
    zlib_stream[1] = 0x01;  // no preset dictionary; header divisible by 31
    BitWriter w = {2, 0, 0};
    put_bits(&w, 1, 1);  // the last block
    put_bits(&w, 1, 2);  // fixed codes
    std::int32_t at = 0;
    while (at < length) {
        std::int32_t best = 0;
        std::int32_t distance = 1;
        const std::int32_t distances[3] = {1, 4, row_bytes};
        for (std::int32_t d : distances) {
            const std::int32_t n = match_length(data, length, at, d);
            if (n > best) {
                best = n;
                distance = d;
            }
        }
        if (best >= 3) {
            put_match(&w, best, distance);
            at += best;
        } else {
            put_symbol(&w, data[at++]);
        }
    }
    put_symbol(&w, 256);  // end of block
    put_bits(&w, 0, 7);   // to the byte
    put_u32(zlib_stream + w.at, adler32(data, length));
    return w.at + 4;
}

// Writes one chunk: length, type, data, CRC over type and data.
bool write_chunk(std::FILE *f, const char type[4], const unsigned char *data, std::int32_t length)
{
    unsigned char head[8];
    put_u32(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    unsigned char tail[4];
    put_u32(tail, crc32(crc32(0, head + 4, 4), data, length));
    if (std::fwrite(head, 1, 8, f) != 8)
        return false;
    // A chunk without data (IEND) writes nothing between head and CRC.
    if (length > 0 && std::fwrite(data, 1, static_cast<std::size_t>(length), f) != static_cast<std::size_t>(length))
        return false;
    return std::fwrite(tail, 1, 4, f) == 4;
}

// Writes the scanlines of a size x size RGBA picture as a PNG file.
bool write_png(const char *path, std::int32_t size, std::int32_t scanline_bytes)
{
    std::FILE *f = std::fopen(path, "wb");
    if (!f)
        return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[13];
    put_u32(header, static_cast<std::uint32_t>(size));
    put_u32(header + 4, static_cast<std::uint32_t>(size));
    header[8] = 8;   // bits a channel
    header[9] = 6;   // RGBA
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering, each row's filter byte
    header[12] = 0;  // not interlaced
    const std::int32_t stream_bytes = deflate(scanlines, scanline_bytes, 1 + size * 4);
    bool written = std::fwrite(signature, 1, 8, f) == 8 && write_chunk(f, "IHDR", header, 13) &&
                   write_chunk(f, "IDAT", zlib_stream, stream_bytes) &&
                   write_chunk(f, "IEND", nullptr, 0);
    written = std::fclose(f) == 0 && written;
    return written;
}

// The side of the picture in a maskable icon of size: the largest whole
// multiple of its own side within the square that the middle circle of
// 80 % holds (0.8 / sqrt 2 of size, 0.5657 a little over 0.565).
std::int32_t maskable_side(std::int32_t size, std::int32_t icon_side)
{
    const std::int32_t fits = size * 565 / 1000;
    return fits >= icon_side ? fits / icon_side * icon_side : fits;
}

}  // namespace

int main(int argc, char **argv)
{
    const bool maskable = argc == 4 && std::strcmp(argv[3], "maskable") == 0;
    if (argc != 3 && !maskable) {
        std::fprintf(stderr, "usage: dotwick_icon_png SIZE OUT.png [maskable]\n");
        return 2;
    }
    char *end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || size < 1 || size > MAX_SIZE) {
        std::fprintf(stderr, "dotwick_icon_png: SIZE must be 1 to %d\n", MAX_SIZE);
        return 2;
    }
    static Picture picture;
    if (!read_icon(&picture))
        return 1;
    const auto side = static_cast<std::int32_t>(size);
    const std::int32_t inner = maskable ? maskable_side(side, picture.width) : side;
    const std::int32_t scanline_bytes = scale(&picture, side, inner, maskable);
    if (!write_png(argv[2], side, scanline_bytes)) {
        std::fprintf(stderr, "dotwick_icon_png: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
