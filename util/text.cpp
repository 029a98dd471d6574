// Escaped names for the programs' message lines.
#include "util/text.h"

std::string shown_name(const char *text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (const char *p = text; *p; ++p) {
        // Unsigned, because a negative char from a UTF-8 byte would pass the < 0x20 test and give
        // HEX a negative index.
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += "\\x";
                // The high four bits come first: 0x1b gives HEX[1] and HEX[11], written 1b.
                out += HEX[c >> 4];
                out += HEX[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}
