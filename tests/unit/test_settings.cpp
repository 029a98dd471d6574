// The settings file: what each line sets, the lines that are refused (named
// with file and line and ignored), where the file is looked for, and the
// command line winning over it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/options.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "tests/command_line.h"
#include "tests/fake_gfx.h"
#include "tests/scratch_dir.h"
#include "util/text.h"

namespace {

// The options before any line.
Options defaults()
{
    // The braces zero the fields that are not set below, so maps_dir starts null and keep_scores
    // 0. The key counts start at 0 too, which is why the tests that bind keys set them to -1
    // themselves.
    Options options{};
    // Zoom 1, with fullscreen and autopause off. The tables below spell these values out in the
    // columns a line must leave alone, so a change here means changing those rows.
    options.display = {1, 0, 0};
    options.pace = PACE_FULL;
    return options;
}

// A settings line and the whole state expected after it, not just the option it names. A line that
// also touched a neighbouring option would therefore fail its row.
struct Line {
    const char *text;
    std::int32_t zoom, fullscreen, autopause, keep_scores, pace;
    const char *maps;  // null: none
};

// The rows cover the accepted spellings: blanks and tabs around the name, the equals sign and the
// value are dropped, and yes, on, true and 1 switch an option on. Blanks inside a maps value stay.
// Comment lines and blank lines change nothing and raise no notice. A carriage return at the end
// is dropped, so a file with CRLF line ends reads the same. None of the texts ends in a newline,
// so a last line without one counts as well.
TEST(Settings, WhatEachLineSets)
{
    // clang-format off
    const Line cases[] = {
        {"zoom = 3",                3,         0, 0, 0, 100, nullptr},
        {"zoom=auto",               ZOOM_AUTO, 0, 0, 0, 100, nullptr},
        {"  zoom\t=  8  ",          8,         0, 0, 0, 100, nullptr},
        {"fullscreen = yes",        1,         1, 0, 0, 100, nullptr},
        {"fullscreen = no",         1,         0, 0, 0, 100, nullptr},
        {"autopause = on",          1,         0, 1, 0, 100, nullptr},
        {"autopause = true",        1,         0, 1, 0, 100, nullptr},
        {"keep-scores = yes",       1,         0, 0, 1, 100, nullptr},
        {"keep-scores = 1",         1,         0, 0, 1, 100, nullptr},
        {"pace = 50",               1,         0, 0, 0, 50,  nullptr},
        {"pace = 25",               1,         0, 0, 0, 25,  nullptr},
        {"pace = 100",              1,         0, 0, 0, 100, nullptr},
        {"maps = /home/me/my maps", 1,         0, 0, 0, 100, "/home/me/my maps"},
        {"# zoom = 5",              1,         0, 0, 0, 100, nullptr},
        {"   ",                     1,         0, 0, 0, 100, nullptr},
        {"zoom = 2\r",              2,         0, 0, 0, 100, nullptr},
    };
    // clang-format on
    for (const Line &c : cases) {
        SCOPED_TRACE(c.text);
        // Notices pile up in state shared by the whole program, so without this reset a notice
        // from an earlier row or test would fail the check for none.
        fake::reset();
        Options options = defaults();
        read_settings_text(&options, c.text, "my.conf");
        EXPECT_TRUE(fake::notices().empty());
        EXPECT_EQ(options.display.zoom, c.zoom);
        EXPECT_EQ(options.display.fullscreen, c.fullscreen);
        EXPECT_EQ(options.display.autopause, c.autopause);
        EXPECT_EQ(options.keep_scores, c.keep_scores);
        EXPECT_EQ(options.pace, c.pace);
        // Null means that no folder was set, which is a different result from an empty name.
        if (c.maps)
            EXPECT_STREQ(options.maps_dir, c.maps);
        else
            EXPECT_EQ(options.maps_dir, nullptr);
    }
}

// A refused line and the reason expected for it. The reason is just the middle of the notice; the
// tests put the program name, file and line number before it and "; the line is ignored" after it.
struct Bad {
    const char *text;
    const char *why;
};

// The numbers stand at the edges: 9 is just past the highest zoom, 24 and 101 lie on either side
// of the pace range. Values are matched by case, so Yes is refused where yes is taken. Options
// such as help, config and scores exist on the command line but are not settings, and a name
// written with its dashes is not one either.
TEST(Settings, ABadLineIsNamedWithFileAndNumberAndIgnored)
{
    // clang-format off
    const Bad cases[] = {
        {"zoom = 9",          "zoom takes 1 to 8 or auto, not '9'"},
        {"zoom =",            "zoom takes 1 to 8 or auto, not ''"},
        {"fullscreen",        "not a 'name = value' line"},
        {"fullscreen = maybe","fullscreen takes yes or no, not 'maybe'"},
        {"autopause = Yes",   "autopause takes yes or no, not 'Yes'"},
        {"keep-scores = 2",   "keep-scores takes yes or no, not '2'"},
        {"pace = 24",         "pace takes 25 to 100, not '24'"},
        {"pace = 101",        "pace takes 25 to 100, not '101'"},
        {"pace = 50%",        "pace takes 25 to 100, not '50%'"},
        {"maps = ",           "maps needs a folder"},
        {"colour = green",    "no setting is called 'colour'"},
        {"help = yes",        "no setting is called 'help'"},
        {"config = other",    "no setting is called 'config'"},
        {"scores = yes",      "no setting is called 'scores'"},
        {"--zoom = 2",        "no setting is called '--zoom'"},
        // control characters in the file are shown escaped
        {"zoom = \x1b[2J",    "zoom takes 1 to 8 or auto, not '\\x1b[2J'"},
        {"col\x07our = 1",    "no setting is called 'col\\x07our'"},
    };
    // clang-format on
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.text);
        fake::reset();
        Options options = defaults();
        // the bad line stands between two good ones, which still count
        read_settings_text(&options, std::string("zoom = 2\n") + c.text + "\npace = 40\n", "/a/dotwick.conf");
        // An ASSERT, since the next lines index the first notice and must not run on an empty
        // list.
        ASSERT_EQ(fake::notices().size(), 1u);
        EXPECT_EQ(fake::notices()[0].is_error, 1);
        EXPECT_EQ(fake::notices()[0].text,
                  std::string("dotwick: /a/dotwick.conf:2: ") + c.why + "; the line is ignored\n");
        // Zoom comes from the line before the bad one and pace from the line after it, so reading
        // neither stopped nor undid anything. The two switches still at 0 show that a refused
        // value, such as maybe for fullscreen, was not stored halfway.
        EXPECT_EQ(options.display.zoom, 2);
        EXPECT_EQ(options.pace, 40);
        EXPECT_EQ(options.display.fullscreen, 0);
        EXPECT_EQ(options.keep_scores, 0);
    }
}

// Two bad lines give one notice of two text lines, not two notices. The numbers are 1 and 3
// because the comment line between them is counted too.
TEST(Settings, AllBadLinesComeInOneNotice)
{
    fake::reset();
    Options options = defaults();
    read_settings_text(&options, "zoom = 0\n# fine\npace = 1\n", "f.conf");
    ASSERT_EQ(fake::notices().size(), 1u);
    EXPECT_EQ(fake::notices()[0].text,
              "dotwick: f.conf:1: zoom takes 1 to 8 or auto, not '0'; the line is ignored\n"
              "dotwick: f.conf:3: pace takes 25 to 100, not '1'; the line is ignored\n");
}

// The newline in the file name must come out as a backslash and an n. Printed raw it would split
// the notice in two and make its second half look like a message of its own.
TEST(Settings, AFileNameIsShownEscaped)
{
    fake::reset();
    Options options = defaults();
    read_settings_text(&options, "zoom = 0\n", "a\nb.conf");
    ASSERT_EQ(fake::notices().size(), 1u);
    EXPECT_EQ(fake::notices()[0].text,
              "dotwick: a\\nb.conf:1: zoom takes 1 to 8 or auto, not '0'; the line is ignored\n");
}

TEST(Settings, ACommentMayFollowAValueAfterABlank)
{
    const std::string dir = new_scratch_dir("comment");
    ASSERT_FALSE(dir.empty());
    // This folder makes the "#1" rows work: the whole value names something that exists, so the
    // blank and # inside it are kept as part of the name. No folder "my #2 mazes" is made, so
    // there the same shape is cut at the # and leaves the path ending in "my".
    std::filesystem::create_directory(dir + "/my #1 mazes");
    // clang-format off
    const struct {
        // The text and the expected folder are std::string because some rows are built from the
        // scratch folder's path, known only at run time.
        std::string text;
        std::int32_t zoom, fullscreen, pace;
        std::string maps;  // "": none
        const char *why;   // null: taken
    } cases[] = {
        {"zoom = 3   # big",            3,         0, 100, "", nullptr},
        {"zoom = auto\t# fits",         ZOOM_AUTO, 0, 100, "", nullptr},
        {"pace = 75 #slow",             1,         0, 75,  "", nullptr},
        {"fullscreen = yes # or no",    1,         1, 100, "", nullptr},
        {"maps = mazes # mine",         1,         0, 100, "mazes", nullptr},
        {"maps = a#b",                  1,         0, 100, "a#b", nullptr},
        {"maps = " + dir + "/my #1 mazes", 1,      0, 100, dir + "/my #1 mazes", nullptr},
        {"maps = " + dir + "/my #1 mazes  ", 1,    0, 100, dir + "/my #1 mazes", nullptr},
        {"maps = " + dir + "/my #2 mazes", 1,      0, 100, dir + "/my", nullptr},
        {"zoom = 3#",                   1,         0, 100, "", "zoom takes 1 to 8 or auto, not '3#'"},
        {"zoom =   # none",             1,         0, 100, "", "zoom takes 1 to 8 or auto, not ''"},
        {"pace = 75 # 25 to 100 # twice", 1,       0, 75,  "", nullptr},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        fake::reset();
        Options options = defaults();
        read_settings_text(&options, c.text, "c.conf");
        EXPECT_EQ(options.display.zoom, c.zoom);
        EXPECT_EQ(options.display.fullscreen, c.fullscreen);
        EXPECT_EQ(options.pace, c.pace);
        // Null is turned into "" to match the table's mark for no folder, and the comparison with
        // a std::string is by content, not by pointer.
        EXPECT_EQ(options.maps_dir ? options.maps_dir : "", c.maps);
        if (!c.why) {
            // The text after << is evaluated only when the check fails. There is then at least one
            // notice, so the index is valid.
            EXPECT_TRUE(fake::notices().empty()) << fake::notices()[0].text;
            continue;
        }
        ASSERT_EQ(fake::notices().size(), 1u);
        EXPECT_EQ(fake::notices()[0].text, std::string("dotwick: c.conf:1: ") + c.why + "; the line is ignored\n");
    }
    fake::reset();
    Options options = defaults();
    // A count of -1 stands for an action that no line has given keys. bind_settings_keys passes
    // over such actions, which is why the one line below leads to exactly one binding.
    for (ActionKeySet &set : options.keys)
        set.count = -1;
    read_settings_text(&options, "left = Q LEFT   # the AZERTY hand\n", "k.conf");
    EXPECT_TRUE(fake::notices().empty());
    bind_settings_keys(&options);
    ASSERT_EQ(fake::bindings().size(), 1u);
    // The order matters as well: Q comes before LEFT as on the line, and nothing of the comment's
    // words is taken for a key.
    EXPECT_EQ(fake::bindings()[0].keys, (std::vector<int>{key_by_name("Q"), key_by_name("LEFT")}));
    delete_scratch_dir(dir);
}

TEST(Settings, TheREADMEsSampleIsTakenAsItStands)
{
    std::ifstream readme(std::string(DOTWICK_SOURCE_DIR) + "/README.md");
    std::string sample, line;
    // rfind with position 0 can match only at the start of the line, so it serves as a starts-with
    // test. The loop stops at the indented heading of the sample, or at the end of the file if
    // there is none.
    while (std::getline(readme, line) && line.rfind("    # ~/.config/dotwick/dotwick.conf", 0) != 0) {
    }
    // Starts from the heading, still held in line, and takes the indented lines after it without
    // their four blanks. The first line that is not indented, an empty one included, ends the
    // sample.
    for (sample = line + "\n"; std::getline(readme, line) && line.rfind("    ", 0) == 0;)
        sample += line.substr(4) + "\n";
    // If the README cannot be opened or its heading has changed, the sample is just a newline. The
    // test then stops here instead of failing on each value below.
    ASSERT_NE(sample.find("pace = "), std::string::npos) << sample;
    fake::reset();
    Options options = defaults();
    read_settings_text(&options, sample, "dotwick.conf");
    EXPECT_TRUE(fake::notices().empty()) << fake::notices()[0].text;
    EXPECT_EQ(options.display.zoom, ZOOM_AUTO);
    EXPECT_EQ(options.display.fullscreen, 0);
    EXPECT_EQ(options.display.autopause, 1);
    EXPECT_STREQ(options.maps_dir, "/home/me/mazes");
    EXPECT_EQ(options.keep_scores, 1);
    EXPECT_EQ(options.pace, 75);
}

TEST(Settings, ANulByteIsShownAndCutsNothing)
{
    // The first literal is written in two pieces because "\00" in one piece would be read as a
    // single octal escape and lose the 0. Its expected text is the escape \x00 followed by that 0
    // and " x".
    const Bad cases[] = {
        {"pace = 5\0" "0 x", "pace takes 25 to 100, not '5\\x000 x'"},
        {"zo\0om = 3", "no setting is called 'zo\\x00om'"},
        {"maps = /tmp\0/x", "maps takes a name without a NUL byte, not '/tmp\\x00/x'"},
        {"left = Q\0", "no key is called 'Q\\x00'"},
    };
    for (const Bad &c : cases) {
        // A plain C string would end at the NUL, so the length is the part before it, the part
        // after it and one for the NUL itself. The first row gives 8 + 3 + 1 = 12. In the last row
        // the second part is empty, giving 8 + 0 + 1 = 9, with the NUL as last byte. This counts
        // on exactly one NUL written in each literal.
        const std::string text(c.text, std::strlen(c.text) + std::strlen(c.text + std::strlen(c.text) + 1) + 1);
        SCOPED_TRACE(shown_name(text));
        fake::reset();
        Options options = defaults();
        read_settings_text(&options, text + "\n", "n.conf");
        ASSERT_EQ(fake::notices().size(), 1u);
        EXPECT_EQ(fake::notices()[0].text, std::string("dotwick: n.conf:1: ") + c.why + "; the line is ignored\n");
        // The folder must not be set to the part before the NUL, "/tmp", which would be another
        // folder than the one written.
        EXPECT_EQ(options.maps_dir, nullptr);
        EXPECT_EQ(options.pace, PACE_FULL);
    }
}

// parse_options over a scratch config folder.
class SettingsFile : public ::testing::Test {
protected:
    // use_places makes settings_path point into the scratch folder, so the tests do not depend on
    // a dotwick.conf of whoever runs them.
    void SetUp() override
    {
        fake::reset();
        dir = new_scratch_dir("settings");
        ASSERT_FALSE(dir.empty());
        fake::use_places(dir);
    }
    void TearDown() override
    {
        fake::reset();
        delete_scratch_dir(dir);
    }
    // The stream is a temporary, destroyed at the end of the statement. The text is thus flushed
    // and the file closed before a test goes on to parse. Writing the same name again replaces the
    // old text.
    void write(const std::string &name, const std::string &text) { std::ofstream(dir + "/" + name) << text; }
    OptionsOutcome parse(const std::vector<std::string> &args)
    {
        return parse_command_line(&options, args);
    }
    std::string dir;
    Options options;
};

// Nothing on the command line names the file here, so the values can have come only from the
// default path.
TEST_F(SettingsFile, TheFileIsDotwickConfInTheConfigFolder)
{
    EXPECT_EQ(settings_path(), dir + "/dotwick.conf");
    write("dotwick.conf", "zoom = 4\nautopause = yes\nkeep-scores = yes\npace = 60\nmaps = m\n");
    EXPECT_EQ(parse({}), OPTIONS_PLAY);
    EXPECT_EQ(options.display.zoom, 4);
    EXPECT_EQ(options.display.autopause, 1);
    EXPECT_EQ(options.keep_scores, 1);
    EXPECT_EQ(options.pace, 60);
    EXPECT_STREQ(options.maps_dir, "m");
    EXPECT_TRUE(fake::notices().empty());
}

// Each option stands in both places with different values, so a result shows which one counted.
// The separate form "--zoom 2" and the joined form "--pace=90" are both used.
TEST_F(SettingsFile, TheCommandLineWins)
{
    write("dotwick.conf", "zoom = 4\npace = 60\nmaps = from-file\nfullscreen = no\n");
    EXPECT_EQ(parse({"--zoom", "2", "--pace=90", "--maps", "from-line", "--fullscreen"}), OPTIONS_PLAY);
    EXPECT_EQ(options.display.zoom, 2);
    EXPECT_EQ(options.pace, 90);
    EXPECT_STREQ(options.maps_dir, "from-line");
    EXPECT_EQ(options.display.fullscreen, 1);
}

// Both files set zoom, to 4 and 6, so the value tells which file counted.
TEST_F(SettingsFile, ConfigNamesAnotherFileAndTheDefaultIsNotRead)
{
    write("dotwick.conf", "zoom = 4\n");
    write("other.conf", "zoom = 6\n");
    EXPECT_EQ(parse({"--config", dir + "/other.conf"}), OPTIONS_PLAY);
    EXPECT_EQ(options.display.zoom, 6);
    EXPECT_STREQ(options.config, (dir + "/other.conf").c_str());
}

// The same absence is judged in two ways: at the default path it is silent, but for a file asked
// for with --config it is reported. Neither stops the game, as both outcomes are OPTIONS_PLAY.
TEST_F(SettingsFile, AMissingFileIsNoSettingsUnlessNamed)
{
    EXPECT_EQ(parse({}), OPTIONS_PLAY);
    EXPECT_TRUE(fake::notices().empty());
    EXPECT_EQ(parse({"--config=" + dir + "/none.conf"}), OPTIONS_PLAY);
    ASSERT_EQ(fake::notices().size(), 1u);
    EXPECT_EQ(fake::notices()[0].text,
              "dotwick: settings file " + dir + "/none.conf is not read: no such file\n");
    EXPECT_EQ(options.display.zoom, 1) << "the game still starts";
}

// Unlike a missing file, a folder at the default path is reported although no one named it on the
// command line.
TEST_F(SettingsFile, AFolderInItsPlaceIsNamed)
{
    std::filesystem::create_directory(dir + "/dotwick.conf");
    EXPECT_EQ(parse({}), OPTIONS_PLAY);
    ASSERT_EQ(fake::notices().size(), 1u);
    EXPECT_EQ(fake::notices()[0].text,
              "dotwick: settings file " + dir + "/dotwick.conf is not read: not a plain file\n");
}

// Zoom 99 is out of range, so reading this file would raise a notice about it. Finding just one
// notice, the help or the usage, therefore shows that the file was left alone.
TEST_F(SettingsFile, HelpAndRefusalsReadNoFile)
{
    write("dotwick.conf", "zoom = 99\n");
    EXPECT_EQ(parse({"--help"}), OPTIONS_DONE);
    ASSERT_EQ(fake::notices().size(), 1u);
    const std::string help = fake::notices()[0].text;
    EXPECT_NE(help.find(dir + "/dotwick.conf"), std::string::npos) << "--help says where: " << help;
    EXPECT_NE(help.find("--config FILE"), std::string::npos);
    // Drops the help notice so that the count below is of the second parse alone. The scratch
    // folder is then named again, so that the bad file would still be found if it were looked for.
    fake::reset();
    fake::use_places(dir);
    EXPECT_EQ(parse({"--bogus"}), OPTIONS_BAD);
    ASSERT_EQ(fake::notices().size(), 1u) << "the usage alone, no settings line";
}

TEST_F(SettingsFile, ScoresAndPaceOnTheCommandLine)
{
    EXPECT_EQ(parse({"--scores"}), OPTIONS_SCORES);
    EXPECT_EQ(parse({"--keep-scores", "--pace", "25"}), OPTIONS_PLAY);
    EXPECT_EQ(options.keep_scores, 1);
    EXPECT_EQ(options.pace, 25);
    // The values just outside the range, an empty one, a word, and a number with a letter after
    // it. The last shows that a number must take up the whole value.
    for (const char *bad : {"24", "101", "", "fast", "050x"}) {
        fake::reset();
        EXPECT_EQ(parse({std::string("--pace=") + bad}), OPTIONS_BAD) << bad;
        ASSERT_EQ(fake::notices().size(), 1u);
        // A starts-with test again, since the notice may go on after the quoted value.
        EXPECT_EQ(fake::notices()[0].text.rfind(std::string("dotwick: --pace takes 25 to 100, not '") + bad + "'", 0),
                  0u);
    }
}

// The key numbers of names.
std::vector<int> keys(const std::vector<const char *> &names)
{
    // The numbers keep the order of the names, so comparing two lists also checks the order of the
    // keys. Tests can name keys this way without writing key numbers.
    std::vector<int> out;
    for (const char *name : names)
        out.push_back(key_by_name(name));
    return out;
}

// The expected bindings follow the order of the actions, not of the lines: the first row's text
// begins with up, yet left is bound first.
struct KeyLines {
    const char *text;
    std::vector<fake::Binding> bound;  // what reaches bind_action_keys, in the settings' order
};

// Keys may be parted by blanks or commas, and names are taken in lower case too, as f9 shows. A
// key repeated on one line counts once. A later line for the same action replaces the earlier keys
// instead of adding to them. Empty text binds nothing, so the actions keep whatever keys they had.
TEST(SettingsKeys, EachActionGetsItsKeysByName)
{
    const KeyLines cases[] = {
        {"up = Z UP\nleft = Q, LEFT\ndown = S DOWN\nright = D RIGHT\n",  // the AZERTY set
         {{ACTION_LEFT, keys({"Q", "LEFT"})}, {ACTION_UP, keys({"Z", "UP"})},
          {ACTION_DOWN, keys({"S", "DOWN"})}, {ACTION_RIGHT, keys({"D", "RIGHT"})}}},
        {"quit = ESC\npause = SPACE\n", {{ACTION_QUIT, keys({"ESC"})}, {ACTION_PAUSE, keys({"SPACE"})}}},
        {"next-level = F8\nextra-life = f9\nend-game = F10 F11\n",
         {{ACTION_NEXT_LEVEL, keys({"F8"})}, {ACTION_EXTRA_LIFE, keys({"F9"})},
          {ACTION_END_GAME, keys({"F10", "F11"})}}},
        {"left = LEFT LEFT\n", {{ACTION_LEFT, keys({"LEFT"})}}},
        {"left = J\nleft = K\n", {{ACTION_LEFT, keys({"K"})}}},  // the last line wins
        // a key freed by its action's own line may go to another after it
        {"up = UP\nleft = W LEFT\n", {{ACTION_LEFT, keys({"W", "LEFT"})}, {ACTION_UP, keys({"UP"})}}},
        {"", {}},
    };
    for (const KeyLines &c : cases) {
        SCOPED_TRACE(c.text);
        fake::reset();
        Options options = defaults();
        for (ActionKeySet &set : options.keys)
            set.count = -1;
        read_settings_text(&options, c.text, "k.conf");
        EXPECT_TRUE(fake::notices().empty()) << fake::notices()[0].text;
        bind_settings_keys(&options);
        // Stops here on a different count, as the loop indexes both lists by the same number.
        ASSERT_EQ(fake::bindings().size(), c.bound.size());
        for (std::size_t i = 0; i < c.bound.size(); ++i) {
            EXPECT_EQ(fake::bindings()[i].action, c.bound[i].action) << i;
            EXPECT_EQ(fake::bindings()[i].keys, c.bound[i].keys) << i;
        }
    }
}

// A clash is found against two sources. Z is taken by the line placed before the bad one, while S,
// A and F5 are taken although no line has bound them, so the built-in keys count too. Commas with
// nothing between them are the same as no key, and nine keys are one more than an action can hold.
TEST(SettingsKeys, AKeyForTwoActionsAndUnknownKeysAreRefused)
{
    // clang-format off
    const Bad cases[] = {
        {"pause = Z",             "key Z is already a key of up: a key serves one action"},
        {"pause = S",             "key S is already a key of down: a key serves one action"},
        {"quit = ESC, A",         "key A is already a key of left: a key serves one action"},
        {"end-game = F5",         "key F5 is already a key of next-level: a key serves one action"},
        {"left = NOPE",           "no key is called 'NOPE'"},
        {"left = ",               "left needs a key"},
        {"left = , ,",            "left needs a key"},
        {"left = 1 2 3 4 5 6 7 8 9", "left takes at most 8 keys"},
        {"jump = SPACE",          "no setting is called 'jump'"},
    };
    // clang-format on
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.text);
        fake::reset();
        Options options = defaults();
        for (ActionKeySet &set : options.keys)
            set.count = -1;
        read_settings_text(&options, std::string("up = Z UP\n") + c.text + "\n", "k.conf");
        ASSERT_EQ(fake::notices().size(), 1u);
        EXPECT_EQ(fake::notices()[0].text, std::string("dotwick: k.conf:2: ") + c.why + "; the line is ignored\n");
        bind_settings_keys(&options);
        // Up is the sole binding, so a refused line leaves no part of its keys behind, not even
        // the valid ones such as ESC in "quit = ESC, A".
        ASSERT_EQ(fake::bindings().size(), 1u) << "the good line stands";
        EXPECT_EQ(fake::bindings()[0].action, ACTION_UP);
    }
}

}  // namespace
