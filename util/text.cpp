// Escaped names for the programs' message lines, and the door they leave by.
#include "util/text.h"

#include <cstdio>

#include "gfx/system.h"

// Control bytes become visible escapes, so a name cannot break or disturb the line it is printed
// in; bytes from 0x80 up pass unchanged, which keeps UTF-8 names readable.
std::string shown_name(std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (const char byte : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass the test below
        // 0x20.
        const unsigned char c = static_cast<unsigned char>(byte);
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += "\\x";
                // Two digits, high half first: 0x1b gives \x1b.
                out += HEX[c >> 4];
                out += HEX[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

std::string shown_name(const char *text) { return shown_name(std::string_view(text)); }

namespace {

// text with each "{}" replaced by the next of the count names, shown escaped.
std::string named_line(std::string_view text, const std::string_view *names, std::size_t count)
{
    std::string line;
    std::size_t next = 0, start = 0, mark;
    // The search runs over text alone, so a "{}" inside a name stays as it is. Placeholders beyond
    // count also stay, and surplus names are dropped.
    while ((mark = text.find("{}", start)) != std::string_view::npos && next < count) {
        line.append(text.substr(start, mark - start));
        line += shown_name(names[next++]);
        start = mark + 2;
    }
    line.append(text.substr(start));
    return line;
}

}  // namespace

// Only the names are escaped; text goes out as given, with no newline added.
void say_named(SayTo to, std::string_view text, const std::string_view *names, std::size_t count)
{
    const std::string line = named_line(text, names, count);
    if (to == SAY_OUT_NOTICE || to == SAY_ERROR_NOTICE)
        show_notice(line.c_str(), to == SAY_ERROR_NOTICE);
    else
        std::fputs(line.c_str(), to == SAY_ERROR ? stderr : stdout);
}

void say_into_named(std::FILE *out, std::string_view text, const std::string_view *names,
                    std::size_t count)
{
    std::fputs(named_line(text, names, count).c_str(), out);
}

std::string decimals(double value, std::int32_t digits)
{
    // Holds 63 characters and the terminator; snprintf cuts anything longer.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(digits), value);
    return text;
}
