// dotwick_icon_png: writes the game's 32 x 32 icon (gfx/dotwick.xpm) as an
// RGBA PNG of SIZE x SIZE pixels, scaled by nearest neighbour so that its
// hard edges stay hard. Used at build time for the desktops' icon theme; it
// needs no image library: the PNG's deflate stream is made of stored blocks.
//
//   dotwick_icon_png SIZE OUT.png
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/dotwick.xpm"

namespace {

constexpr std::int32_t MAX_SIZE = 512;
constexpr std::int32_t MAX_COLOURS = 16;
constexpr std::int32_t ROW_BYTES = 1 + MAX_SIZE * 4;  // filter byte, then RGBA
constexpr std::int32_t STORED_BLOCK = 65535;          // deflate's largest stored block

// The icon as RGBA bytes, read from the XPM's text.
struct Picture {
    std::int32_t width;
    std::int32_t height;
    unsigned char rgba[32 * 32 * 4];
};

// One XPM colour: its key character and RGBA value.
struct Colour {
    char key;
    unsigned char rgba[4];
};

// Scanlines of the scaled picture, then the zlib stream that holds them.
unsigned char scanlines[MAX_SIZE * ROW_BYTES];
unsigned char zlib_stream[MAX_SIZE * ROW_BYTES + (MAX_SIZE * ROW_BYTES / STORED_BLOCK + 1) * 5 + 6];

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
        width != 32 || height != 32 || chars != 1 || colours < 1 || colours > MAX_COLOURS) {
        std::fprintf(stderr, "dotwick_icon_png: the icon is not a 32 x 32 XPM of one character a pixel\n");
        return false;
    }
    Colour table[MAX_COLOURS];
    for (std::int32_t i = 0; i < colours; ++i) {
        if (!read_colour(dotwick_xpm[1 + i], &table[i])) {
            std::fprintf(stderr, "dotwick_icon_png: unknown colour line \"%s\"\n", dotwick_xpm[1 + i]);
            return false;
        }
    }
    picture->width = width;
    picture->height = height;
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
            std::memcpy(picture->rgba + (y * width + x) * 4, table[found].rgba, 4);
        }
    }
    return true;
}

// The source pixel that the centre of target pixel i of size falls on.
std::int32_t nearest(std::int32_t i, std::int32_t size, std::int32_t source_size)
{
    return (2 * i + 1) * source_size / (2 * size);
}

// Fills the scanlines with the picture scaled to size x size; returns their length.
std::int32_t scale(const Picture *picture, std::int32_t size)
{
    const std::int32_t row_bytes = 1 + size * 4;
    for (std::int32_t y = 0; y < size; ++y) {
        unsigned char *row = scanlines + y * row_bytes;
        row[0] = 0;  // no filter
        const std::int32_t sy = nearest(y, size, picture->height);
        for (std::int32_t x = 0; x < size; ++x) {
            const std::int32_t sx = nearest(x, size, picture->width);
            std::memcpy(row + 1 + x * 4, picture->rgba + (sy * picture->width + sx) * 4, 4);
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

// Wraps length bytes of data in a zlib stream of stored blocks; returns its length.
std::int32_t store(const unsigned char *data, std::int32_t length)
{
    std::int32_t at = 0;
    zlib_stream[at++] = 0x78;  // deflate, 32 KiB window
    zlib_stream[at++] = 0x01;  // no preset dictionary; header divisible by 31
    std::int32_t done = 0;
    do {
        const std::int32_t part = length - done < STORED_BLOCK ? length - done : STORED_BLOCK;
        zlib_stream[at++] = done + part == length ? 1 : 0;  // last block flag, type 00
        zlib_stream[at++] = static_cast<unsigned char>(part);
        zlib_stream[at++] = static_cast<unsigned char>(part >> 8);
        zlib_stream[at++] = static_cast<unsigned char>(~part);
        zlib_stream[at++] = static_cast<unsigned char>(~part >> 8);
        std::memcpy(zlib_stream + at, data + done, static_cast<std::size_t>(part));
        at += part;
        done += part;
    } while (done < length);
    put_u32(zlib_stream + at, adler32(data, length));
    return at + 4;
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
    const std::int32_t stream_bytes = store(scanlines, scanline_bytes);
    bool written = std::fwrite(signature, 1, 8, f) == 8 && write_chunk(f, "IHDR", header, 13) &&
                   write_chunk(f, "IDAT", zlib_stream, stream_bytes) &&
                   write_chunk(f, "IEND", nullptr, 0);
    written = std::fclose(f) == 0 && written;
    return written;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dotwick_icon_png SIZE OUT.png\n");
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
    const std::int32_t scanline_bytes = scale(&picture, static_cast<std::int32_t>(size));
    if (!write_png(argv[2], static_cast<std::int32_t>(size), scanline_bytes)) {
        std::fprintf(stderr, "dotwick_icon_png: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
