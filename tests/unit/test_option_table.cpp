// The option table against what is made from it: --help as it always was
// (with the new rows); the README's table and data/keys.txt's list as
// tools/docs.sh makes them, and the built manual page as the build makes
// it; every option in each of them, with nothing there that the table
// lacks. Then the settings that change play, as a demo carries them.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/option_docs.h"
#include "game/options.h"
#include "tests/command_line.h"
#include "tests/fake_gfx.h"

namespace {

// Opened in binary, so the bytes reach the comparisons below unchanged. A file that cannot be
// opened fails the test without stopping it, and the caller goes on with an empty string.
std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path << " cannot be read";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string read_source(const char *name) { return read_file(std::string(DOTWICK_SOURCE_DIR) + "/" + name); }

// The manual page as the build made it.
std::string read_built(const char *name) { return read_file(std::string(DOTWICK_BINARY_DIR) + "/" + name); }

// The lines of text from the first that starts with from up to (not with)
// the next that starts with to, or the next empty one for "".
std::vector<std::string> section(const std::string &text, const std::string &from, const std::string &to)
{
    // Stays empty when no line starts with from; when no end line follows, the result runs to the
    // end of the text.
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // The end is looked for only once inside, and before inside is set for the current line,
        // so the starting line is never taken for the end. The manual page needs this: ".SH
        // OPTIONS" itself starts with ".SH", the end mark it is called with.
        if (inside && (to.empty() ? line.empty() : line.rfind(to, 0) == 0))
            break;
        // Once true it stays true until the loop ends, so a later line that starts with from is
        // kept as an ordinary line.
        inside = inside || line.rfind(from, 0) == 0;
        if (inside)
            lines.push_back(line);
    }
    return lines;
}

// Each "--name" in lines: a word of letters, digits and inner dashes after
// "--", itself written as escaped (the manual page's "\-\-").
std::set<std::string> options_named(const std::vector<std::string> &lines, const std::string &dash)
{
    std::set<std::string> names;
    // For "-" the mark is the two characters "--"; for the manual page's escaped dash, a backslash
    // and "-", it is four characters long.
    const std::string mark = dash + dash;
    for (const std::string &line : lines)
        for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + 1)) {
            // Each match of the mark starts a fresh name, and the search then resumes one
            // character further on. In "---x" the match at 0 meets a dash at once and gives no
            // name, while the match at 1 gives "x".
            std::string name;
            std::size_t i = at + mark.size();
            while (i < line.size()) {
                // The cast matters for bytes above 127, as in UTF-8 text: isalnum is undefined for
                // a negative char.
                if (std::isalnum(static_cast<unsigned char>(line[i]))) {
                    name += line[i++];
                } else if (line.compare(i, dash.size(), dash) == 0 && !name.empty() && i + dash.size() < line.size() &&
                           std::isalnum(static_cast<unsigned char>(line[i + dash.size()]))) {
                    // An inner dash is stored as a plain "-" however the document writes it, so
                    // the manual page's names compare equal to the table's. It counts only between
                    // letters or digits: "--keep-scores" gives "keep-scores", but "--zoom-" gives
                    // "zoom".
                    name += '-';
                    i += dash.size();
                } else {
                    break;
                }
            }
            // A mark with no letter or digit after it, such as a bare "--" or a ruled line of
            // dashes, names no option.
            if (!name.empty())
                names.insert(name);
        }
    return names;
}

// Collects the row names, which carry no leading dashes, just as options_named returns them. Two
// rows of one name would merge in the set unseen, which is why RowsAreWhole compares the rows pair
// by pair.
std::set<std::string> table_options()
{
    std::set<std::string> names;
    for (std::int32_t i = 0; i < option_row_count(); ++i)
        names.insert(option_row(i).name);
    return names;
}

// Parses "--help" alone and returns the text of the one notice it leaves. The reset comes first,
// so that notices of an earlier parse are not counted. With no notice at all the answer is "", so
// the caller's comparison fails rather than reading past the end of an empty list.
std::string help_answer()
{
    fake::reset();
    Options options{};
    EXPECT_EQ(parse_command_line(&options, {"--help"}), OPTIONS_DONE);
    EXPECT_EQ(fake::notices().size(), 1u);
    return fake::notices().empty() ? "" : fake::notices()[0].text;
}

// Compares the help word for word down to the line that ends "are read from", and leaves what
// comes after that line unchecked.
TEST(OptionTable, HelpIsTodaysWithTheNewRows)
{
    const std::string help = help_answer();
    const std::string expected =
        "Usage: dotwick [OPTION]...\n"
        "  --zoom N        draw every pixel as an N x N block, N from 1 to 8\n"
        "  --zoom auto     the largest zoom whose window fits the desktop\n"
        "  --fullscreen    fill the desktop at its own resolution, the game centred\n"
        "                  at the largest zoom that fits (no change of display mode)\n"
        "  --autopause     pause play when the window loses the keyboard focus\n"
        "  --maps DIR      read map00.txt, map01.txt and map02.txt from DIR\n"
        "  --keep-scores   keep the best score and the last games between runs\n"
        "  --scores        show the kept best score and last games, and exit\n"
        "  --pace PERCENT  play at PERCENT of the game's speed, 25 to 100\n"
        "  --config FILE   read the settings from FILE\n"
        "  --record FILE   record the first game as a demo in FILE\n"
        "  --playdemo FILE play the demo in FILE, checking every picture\n"
        "  --timedemo FILE play the demo in FILE with no sleeps and time it\n"
        "  --seed N        play with the ghosts' draws from a portable generator\n"
        "                  seeded with N\n"
        "  --speed N       play a demo N (2, 4 or 8) times as fast\n"
        "  --help          show this help and exit\n"
        "  --version       show the version and exit\n"
        "\nSettings (name = value lines, as the manual page lists them) are read from\n";
    // If the help is shorter than expected, substr gives what there is and the comparison fails
    // without an exception.
    EXPECT_EQ(help.substr(0, expected.size()), expected);
    // The section stops at the empty line before "Settings", so option names further down do not
    // count. "--zoom N" and "--zoom auto" fall together as one "zoom", as in the table.
    EXPECT_EQ(options_named(section(help, "Usage", ""), "-"), table_options());
}

TEST(OptionTable, EveryOptionIsInEveryDocumentAndNoneElse)
{
    const std::string readme = read_source("README.md");
    const std::string manual = read_built("man/dotwick.6");
    const std::string keys = read_source("data/keys.txt");
    // Each document is first cut down to its options part, so that an option mentioned elsewhere
    // cannot hide a gap in the list. The entries of SOURCE_PARTS are picked by index, 0 for the
    // README and 1 for data/keys.txt, so a change of their order there must be followed here.
    const struct {
        const char *document;
        std::set<std::string> named;
    } cases[] = {
        {"the README's options table", options_named(section(readme, SOURCE_PARTS[0].begin, SOURCE_PARTS[0].end), "-")},
        {"the manual page's options", options_named(section(manual, ".SH OPTIONS", ".SH"), "\\-")},
        {"data/keys.txt's options", options_named(section(keys, SOURCE_PARTS[1].begin, SOURCE_PARTS[1].end), "-")},
    };
    const std::set<std::string> table = table_options();
    for (const auto &c : cases) {
        // Looks from the table to the document, and the loop after it looks the other way.
        // Comparing name by name, rather than set with set, gives each missing or extra option a
        // message of its own.
        for (const std::string &name : table)
            EXPECT_EQ(c.named.count(name), 1u) << c.document << " lacks --" << name;
        for (const std::string &name : c.named)
            EXPECT_EQ(table.count(name), 1u) << c.document << " names --" << name << ", which the table lacks";
    }
}

// Filling a source file that is up to date must give back the very same text, so the test fails as
// soon as a row of the table changes and the file is not made again.
TEST(OptionTable, TheSourcesOptionPartsAreMadeFromTheTable)
{
    for (const DocumentPart &part : SOURCE_PARTS) {
        const std::string text = read_source(part.file);
        std::string made;
        // A part whose marking lines are not found ends the test here, before made is compared.
        ASSERT_TRUE(fill_part(text, part, &made)) << part.file << " lacks the line '" << part.begin
                                                  << "' or, after it, '" << part.end << "'";
        // EXPECT_TRUE with == keeps two whole documents out of the failure message, which gives
        // the command to run instead.
        EXPECT_TRUE(made == text) << part.file << "'s options' part is not the table's: run bash tools/docs.sh";
    }
}

TEST(OptionTable, TheBuiltManualPageIsMadeFromTheTable)
{
    // Starts from the template in the build folder and fills its parts one after the other. The
    // same string is both the input and the output, so each part is put into the result of the one
    // before it.
    std::string made = read_built("man/dotwick.6.in");
    for (const DocumentPart &part : MANUAL_PARTS)
        ASSERT_TRUE(fill_part(made, part, &made)) << "data/dotwick.6.in lacks the line '" << part.begin
                                                  << "' or, after it, '" << part.end << "'";
    EXPECT_TRUE(made == read_built("man/dotwick.6")) << "the build did not make man/dotwick.6 anew";
}

// A part with known lines, to see where fill_part puts them.
std::string made_lines() { return "new 1\nnew 2\n"; }

TEST(OptionTable, APartIsFilledBetweenItsMarkingLinesAlone)
{
    // The cases show that a marking line must match whole: "xbegin:", "begin: " with a space after
    // it and "old end." are all passed over. A last "end." without its newline is not found
    // either. An "end." ahead of "begin:" does not count, and of two marked parts the first alone
    // is filled.
    const DocumentPart part{"a file", "begin:", "end.", made_lines};
    // clang-format off
    const struct {
        const char *text;
        const char *made;  // null: the marking lines are not found
    } cases[] = {
        {"top\nbegin:\nold\nend.\nfoot\n",         "top\nbegin:\nnew 1\nnew 2\nend.\nfoot\n"},
        {"begin:\nend.\n",                          "begin:\nnew 1\nnew 2\nend.\n"},
        {"begin:\nold\nend.\nbegin:\nend.\n",       "begin:\nnew 1\nnew 2\nend.\nbegin:\nend.\n"},
        {"xbegin:\nbegin:\nold\nend.\n",            "xbegin:\nbegin:\nnew 1\nnew 2\nend.\n"},
        {"begin:\nold\nold end.\nend.\n",           "begin:\nnew 1\nnew 2\nend.\n"},
        {"end.\nbegin:\nold\n",                     nullptr},
        {"begin: \nold\nend.\n",                    nullptr},
        {"begin:\nold\nend.",                       nullptr},
        {"",                                        nullptr},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A known value beforehand shows that a failed fill leaves the output string as it was.
        std::string made = "untouched";
        EXPECT_EQ(fill_part(c.text, part, &made), c.made != nullptr);
        EXPECT_EQ(made, c.made ? c.made : "untouched");
    }
    // With an empty end mark, "old" and "older" are replaced, while the empty line that ends the
    // part and "foot" after it stay.
    const DocumentPart to_blank{"a file", "begin:", "", made_lines};
    std::string made;
    ASSERT_TRUE(fill_part("begin:\nold\nolder\n\nfoot\n", to_blank, &made));
    EXPECT_EQ(made, "begin:\nnew 1\nnew 2\n\nfoot\n") << "an empty end is the first empty line";
}

// Whether a row's text is whole Markdown of the kinds the documents take:
// every `code` and *word* closed, every [link](#anchor) whole.
bool markup_whole(const std::string &about)
{
    // Each backtick flips code and each star outside code flips italic, so a star within backticks
    // is plain text. A "[" outside code needs a "](#" after it and a ")" after that, so "[x](y)"
    // is refused.
    bool code = false, italic = false;
    for (std::size_t i = 0; i < about.size(); ++i) {
        if (about[i] == '`')
            code = !code;
        else if (!code && about[i] == '*')
            italic = !italic;
        else if (!code && about[i] == '[' &&
                 (about.find("](#", i) == std::string::npos || about.find(')', about.find("](#", i)) == std::string::npos))
            return false;
    }
    // An odd mark leaves its flag set: "*word" ends with italic true and is not whole.
    return !code && !italic;
}

TEST(OptionTable, RowsAreWhole)
{
    for (std::int32_t i = 0; i < option_row_count(); ++i) {
        const OptionRow &row = option_row(i);
        SCOPED_TRACE(row.name);
        // The two null checks are ASSERTs because help and about are made into std::string below,
        // which is undefined for a null pointer.
        ASSERT_TRUE(row.help);
        ASSERT_TRUE(row.about) << "the README and the manual page say what it does";
        EXPECT_TRUE(markup_whole(row.about)) << row.about;
        // Both are null or neither is. The help's "--zoom auto" beside "--zoom N" is such a second
        // form, since no two rows may share a name.
        EXPECT_EQ(row.also_help != nullptr, row.also_value != nullptr) << "a second form has its help";
        EXPECT_EQ(row.also_about != nullptr, row.also_value != nullptr) << "and its text";
        // The message is built only on failure, and that needs a non-null also_about, so streaming
        // the pointer is sound here.
        EXPECT_TRUE(!row.also_about || markup_whole(row.also_about)) << row.also_about;
        // the door would take a "{}" in the help for the settings file's name
        EXPECT_EQ(std::string(row.help).find("{}"), std::string::npos);
        // These four kinds stand alone on the command line; a row of any other kind takes a value.
        const bool valued = row.kind != KIND_SWITCH && row.kind != KIND_HELP && row.kind != KIND_VERSION &&
                            row.kind != KIND_SCORES;
        EXPECT_EQ(row.value_name != nullptr, valued) << "a value on the command line, and only then a word for it";
        const bool named = row.kind == KIND_FOLDER || row.kind == KIND_FILE;
        EXPECT_EQ(row.text != nullptr, named);
        // A folder or file row stores into text and has no number. Other valued rows store into
        // number, and so does a switch, though it takes no value. Help, version and scores rows
        // have neither.
        EXPECT_EQ(row.number != nullptr, valued ? !named : row.kind == KIND_SWITCH);
        EXPECT_TRUE(!row.changes_play || row.setting) << "a demo carries it as a settings line";
        // Compares each row with the rows before it, so each pair is looked at once.
        for (std::int32_t j = 0; j < i; ++j)
            EXPECT_STRNE(option_row(j).name, row.name);
    }
}

TEST(OptionTable, DefaultsAreTheTables)
{
    fake::reset();
    Options options{};
    // Wrong values are planted first, to show that parsing an empty command line writes these
    // defaults itself rather than relying on the caller to have cleared the struct.
    options.speed = 99;
    options.seeded = 7;
    ASSERT_EQ(parse_command_line(&options, {}), OPTIONS_PLAY);
    EXPECT_EQ(options.speed, 1);
    EXPECT_EQ(options.seeded, 0);
    EXPECT_EQ(options.pace, PACE_FULL);
    EXPECT_EQ(options.display.zoom, 1);
    EXPECT_EQ(options.config, nullptr);
    EXPECT_EQ(options.record_path, nullptr);
}

TEST(OptionTable, SeedAndSpeed)
{
    // clang-format off
    const struct {
        // The seed's limit is the largest 32-bit signed number: one more is refused, and so is
        // 99999999999, which must not wrap round into range. "042" is decimal 42, not octal.
        // "--speed 08" is refused although 8 is accepted. The accepted speeds come with
        // --playdemo, which --speed requires.
        std::vector<std::string> args;
        // seeded tells "--seed 0" from no seed at all, as seed is 0 in both cases.
        std::int32_t seeded, seed, speed;
        const char *first_line;  // null when accepted
    } cases[] = {
        {{"--seed", "0"},          1, 0,          1, nullptr},
        {{"--seed=2147483647"},    1, 2147483647, 1, nullptr},
        {{"--seed", "042"},        1, 42,         1, nullptr},
        {{"--speed", "2", "--playdemo", "d"}, 0, 0, 2, nullptr},
        {{"--speed=4", "--playdemo=d"},       0, 0, 4, nullptr},
        {{"--seed", "5", "--record", "r"},    1, 5, 1, nullptr},
        {{"--seed", "2147483648"}, 0, 0, 1, "dotwick: --seed takes 0 to 2147483647, not '2147483648'"},
        {{"--seed", "99999999999"}, 0, 0, 1, "dotwick: --seed takes 0 to 2147483647, not '99999999999'"},
        {{"--seed=-1"},            0, 0, 1, "dotwick: --seed takes 0 to 2147483647, not '-1'"},
        {{"--seed="},              0, 0, 1, "dotwick: --seed takes 0 to 2147483647, not ''"},
        {{"--seed"},               0, 0, 1, "dotwick: option '--seed' needs a value"},
        {{"--speed", "1"},         0, 0, 1, "dotwick: --speed takes 2, 4 or 8, not '1'"},
        {{"--speed", "3"},         0, 0, 1, "dotwick: --speed takes 2, 4 or 8, not '3'"},
        {{"--speed", "6"},         0, 0, 1, "dotwick: --speed takes 2, 4 or 8, not '6'"},
        {{"--speed", "16"},        0, 0, 1, "dotwick: --speed takes 2, 4 or 8, not '16'"},
        {{"--speed", "08"},        0, 0, 1, "dotwick: --speed takes 2, 4 or 8, not '08'"},
    };
    // clang-format on
    for (const auto &c : cases) {
        const std::string what = ::testing::PrintToString(c.args);
        fake::reset();
        Options options{};
        const OptionsOutcome outcome = parse_command_line(&options, c.args);
        if (c.first_line) {
            EXPECT_EQ(outcome, OPTIONS_BAD) << what;
            // An ASSERT, as the next line reads element 0.
            ASSERT_EQ(fake::notices().size(), 1u) << what;
            const std::string text = fake::notices()[0].text;
            EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line) << what;
            // For a refused line the expected numbers of the case are not compared.
            continue;
        }
        EXPECT_EQ(outcome, OPTIONS_PLAY) << what;
        EXPECT_EQ(options.seeded, c.seeded) << what;
        EXPECT_EQ(options.seed, c.seed) << what;
        EXPECT_EQ(options.speed, c.speed) << what;
    }
    fake::reset();
    Options options{};
    // Seed and speed belong to the command line alone. In a settings text both lines are ignored,
    // and their complaints, with file name and line number, come together in a single notice.
    read_settings_text(&options, "seed = 5\nspeed = 2\n", "s.conf");
    ASSERT_EQ(fake::notices().size(), 1u) << "the command line's alone";
    EXPECT_EQ(fake::notices()[0].text, "dotwick: s.conf:1: no setting is called 'seed'; the line is ignored\n"
                                       "dotwick: s.conf:2: no setting is called 'speed'; the line is ignored\n");
}

TEST(PlaySettings, WhatADemoCarriesReadsBackTheSame)
{
    fake::reset();
    Options options{};
    ASSERT_EQ(parse_command_line(&options, {"--pace", "60", "--zoom", "3", "--keep-scores"}), OPTIONS_PLAY);
    const std::string text = play_settings_text(&options);
    EXPECT_EQ(text, "pace = 60\n");
    Options played{};
    // The settings are read on top of options already parsed, so the playing side begins from the
    // defaults, where pace is 100; the 60 found below can only come from the text.
    ASSERT_EQ(parse_command_line(&played, {}), OPTIONS_PLAY);
    // Success must leave the fault string alone.
    std::string fault = "untouched";
    ASSERT_TRUE(read_play_settings(&played, text, &fault)) << fault;
    EXPECT_EQ(fault, "untouched");
    EXPECT_EQ(played.pace, 60);
    EXPECT_EQ(played.display.zoom, 1) << "what does not change play is not carried";
    EXPECT_EQ(played.keep_scores, 0);
    EXPECT_EQ(play_settings_text(&played), text);
    EXPECT_TRUE(fake::notices().empty());

    // The same options are parsed again, so pace must go from 60 back to its default.
    ASSERT_EQ(parse_command_line(&options, {}), OPTIONS_PLAY);
    EXPECT_EQ(play_settings_text(&options), "pace = 100\n") << "the default is carried too";
}

TEST(PlaySettings, OnlyTheSettingsThatChangePlayAreTaken)
{
    // clang-format off
    const struct {
        // Where a bad line follows "pace = 50", the good line before it must not take effect
        // either. In the last case the control character stands raw in the fault, unlike in the
        // command line's messages, which show it escaped.
        const char *text;
        const char *fault;
    } cases[] = {
        {"zoom = 3\n",             "line 1: 'zoom' is no setting that changes play"},
        {"pace = 50\nleft = Q\n",  "line 2: 'left' is no setting that changes play"},
        {"pace = 50\nseed = 1\n",  "line 2: 'seed' is no setting that changes play"},
        {"pace = 24\n",            "line 1: pace takes 25 to 100, not '24'"},
        {"pace\n",                 "line 1: not a 'name = value' line"},
        {"pace = 7\x1b\n",         "line 1: pace takes 25 to 100, not '7\x1b'"},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        fake::reset();
        Options options{};
        // 80 is neither the default of 100 nor a value in the texts, so both a reset and a
        // half-applied text would show.
        ASSERT_EQ(parse_command_line(&options, {"--pace", "80"}), OPTIONS_PLAY);
        std::string fault;
        EXPECT_FALSE(read_play_settings(&options, c.text, &fault));
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(options.pace, 80) << "a refused text changes nothing";
        EXPECT_TRUE(fake::notices().empty()) << "the caller names the fault";
    }
    // Comment lines, empty lines and a comment after the value are all allowed, and 25 is the
    // lowest pace taken, where 24 was refused above.
    Options options{};
    std::string fault;
    EXPECT_TRUE(read_play_settings(&options, "# from a demo\n\npace = 25   # slow\n", &fault));
    EXPECT_EQ(options.pace, 25);
}

}  // namespace
