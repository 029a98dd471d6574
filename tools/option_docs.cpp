// Writes the options' parts of the documents from the option table
// (game/option_docs.h):
//   dotwick_option_docs manual IN OUT   the manual page IN with its options'
//                                       and settings' entries, as OUT (the build)
//   dotwick_option_docs sources DIR     README.md and data/keys.txt under DIR
//                                       made anew where they differ (tools/docs.sh)
// Status 0, or 1 with a line on standard error naming the file and why.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "game/option_docs.h"

namespace {

bool read_text(const std::string &path, std::string *text)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream whole;
    whole << file.rdbuf();
    *text = whole.str();
    return static_cast<bool>(file);
}

// Writes text as path, whole or not at all: a temporary file of its own
// beside it, flushed, then renamed over it.
bool write_whole(const std::string &path, const std::string &text)
{
    const std::string temporary = path + ".option-docs.tmp";
    std::FILE *file = std::fopen(temporary.c_str(), "wbx");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (written && closed)
        std::filesystem::rename(temporary, path, error);
    if (!written || !closed || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

int fail(const std::string &path, const char *why)
{
    std::fprintf(stderr, "dotwick_option_docs: %s: %s\n", path.c_str(), why);
    return 1;
}

// text with every part filled; false when a part's marking lines are missing.
template <std::size_t N> bool fill_parts(std::string *text, const DocumentPart (&parts)[N])
{
    for (const DocumentPart &part : parts)
        if (!fill_part(*text, part, text))
            return false;
    return true;
}

int make_manual(const std::string &in, const std::string &out)
{
    std::string text;
    if (!read_text(in, &text))
        return fail(in, "cannot be read");
    if (!fill_parts(&text, MANUAL_PARTS))
        return fail(in, "lacks a marking line of the options' or settings' entries");
    std::string old;
    if (read_text(out, &old) && old == text)
        return 0;
    return write_whole(out, text) ? 0 : fail(out, "cannot be written");
}

int make_sources(const std::string &top)
{
    for (const DocumentPart &part : SOURCE_PARTS) {
        const std::string path = top + "/" + part.file;
        std::string text, made;
        if (!read_text(path, &text))
            return fail(path, "cannot be read");
        if (!fill_part(text, part, &made))
            return fail(path, "lacks a marking line of the options' part");
        if (made == text)
            continue;
        if (!write_whole(path, made))
            return fail(path, "cannot be written");
        std::printf("made the options' part of %s\n", part.file);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "manual" && argc == 4)
        return make_manual(argv[2], argv[3]);
    if (what == "sources" && argc == 3)
        return make_sources(argv[2]);
    std::fprintf(stderr, "Usage: dotwick_option_docs manual IN OUT | sources DIR\n");
    return 2;
}
