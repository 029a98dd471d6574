// The options' parts of the documents, made from the option table
// (game/options.h): the README's options table, the manual page's OPTIONS
// and SETTINGS entries, and data/keys.txt's list. Each part stands in its
// document between two marking lines, so the rest of it stays written by
// hand. The build fills the manual page's parts (tools/option_docs.cpp);
// the README and keys.txt hold theirs, which `bash tools/docs.sh` writes
// and the unit test checks.
#pragma once

#include <cstdint>
#include <string>

// The README's options table in Markdown, a blank line on either side.
std::string readme_options();

// The manual page's entries (roff): every option's, and every settings line's.
std::string manual_options();
std::string manual_settings();

// keys.txt's lines: each option and its --help line, at the Keys list's column.
std::string keys_options();

// A part of a document: the lines after the line begin, up to the first
// line end after it.
struct DocumentPart {
    const char *file;  // from the top of the source tree
    const char *begin;
    const char *end;
    std::string (*made)();
};

// The parts the source tree holds (README.md, data/keys.txt), and those of
// the manual page, which the build fills.
extern const DocumentPart SOURCE_PARTS[2];
extern const DocumentPart MANUAL_PARTS[2];

// text with part's lines made anew; false when text lacks its marking lines.
bool fill_part(const std::string &text, const DocumentPart &part, std::string *out);
