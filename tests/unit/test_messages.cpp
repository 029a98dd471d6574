// The door every message leaves by (say): what it names is escaped, the
// rest is the program's own text, and each line goes where it always went.
// Then a table of names holding control characters, through every message
// that names one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/demo.h"
#include "game/keep.h"
#include "game/maze.h"
#include "game/options.h"
#include "mapcheck/check_map.h"
#include "tests/command_line.h"
#include "tests/fake_gfx.h"
#include "tests/scratch_dir.h"
#include "util/text.h"

namespace {

// What one say call printed: its notices, and its standard output and error.
struct Said {
    std::vector<fake::Notice> notices;
    std::string out, error;
};

Said said_by(const std::function<void()> &call)
{
    // Notices pile up in the fake, so they are cleared before the call; what is returned then
    // belongs to this call alone.
    fake::reset();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    call();
    Said said;
    // Fetching the text also ends the capture. Both streams must be fetched before the next
    // said_by, because the test library allows one capture of a stream at a time.
    said.out = ::testing::internal::GetCapturedStdout();
    said.error = ::testing::internal::GetCapturedStderr();
    said.notices = fake::notices();
    return said;
}

TEST(Door, NamesAreEscapedAndTheTextIsNot)
{
    const Said said = said_by([] {
        // The explicit length 3 keeps the NUL inside the second name. There are four names for
        // three marks, and the spare one is dropped without a trace. The tab belongs to the text
        // and so stays a raw tab.
        say(SAY_ERROR, "a\t{}: {} and {}\n", {"x\ny", std::string("n\0l", 3), "\x7f\x1b[2J", "spare"});
    });
    EXPECT_EQ(said.error, "a\tx\\ny: n\\x00l and \\x7f\\x1b[2J\n");
    EXPECT_EQ(said.out, "");
    EXPECT_TRUE(said.notices.empty());
    EXPECT_EQ(said_by([] { say(SAY_OUT, "{} of {}\n", {"one"}); }).out, "one of {}\n")
        << "a mark with no name left stays";
    // Filling must go on after the inserted name: a search begun again from the front would put
    // "b" into the first name and give "b{}".
    EXPECT_EQ(said_by([] { say(SAY_OUT, "{}{}\n", {"{}", "b"}); }).out, "{}b\n") << "a name is never a text";
}

TEST(Door, EachLineGoesWhereItsKindSays)
{
    const struct {
        SayTo to;
        bool out, error, notice;
        // Looked at only for the kinds that raise a notice; for the other two the 0 is a filler.
        std::int32_t is_error;
    } cases[] = {
        {SAY_OUT, true, false, false, 0},
        {SAY_ERROR, false, true, false, 0},
        {SAY_OUT_NOTICE, false, false, true, 0},
        {SAY_ERROR_NOTICE, false, false, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        const Said said = said_by([&] { say(c.to, "line {}\n", {"\x01"}); });
        EXPECT_EQ(said.out, c.out ? "line \\x01\n" : "");
        EXPECT_EQ(said.error, c.error ? "line \\x01\n" : "");
        // An assertion that ends the test, since the first notice is indexed just below.
        ASSERT_EQ(said.notices.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(said.notices[0].text, "line \\x01\n");
            EXPECT_EQ(said.notices[0].is_error, c.is_error);
        }
    }
}

TEST(Door, ShownNameKeepsEveryOtherByte)
{
    // Bytes above 0x7f, a backslash, a percent sign and a pair of braces all pass unchanged; only
    // control characters are rewritten.
    const std::string name = "caf\xc3\xa9 \\n 100% {}";
    EXPECT_EQ(shown_name(name), name);
    // The first pass leaves a backslash and a letter, both printable, and backslashes are not
    // escaped themselves, so the second pass finds nothing to do.
    EXPECT_EQ(shown_name(shown_name("a\nb")), "a\\nb") << "escaping twice changes nothing more";
    EXPECT_EQ(decimals(2.0 / 3, 3), "0.667");
    // A tie that goes up to the even neighbour, and with no decimals asked for there is no point
    // either.
    EXPECT_EQ(decimals(15999.5, 0), "16000");
}

// A message that names name, and the words it must hold with name escaped
// ("@" stands for the escaped name).
struct Message {
    const char *what;
    std::function<Said(const std::string &name, const std::string &dir)> say;
    // DIR stands for the scratch directory. The text must hold one "@", as the test replaces the
    // first it finds without checking that there is one.
    const char *expected;
    bool in_line;  // the name stands in a settings line, whose own ends and blanks it cannot hold
};

std::string all_of(const Said &said)
{
    // Joining the streams and notices lets the table ignore where a message goes; the test of the
    // four kinds covers that.
    std::string text = said.out + said.error;
    for (const fake::Notice &notice : said.notices)
        text += notice.text;
    return text;
}

TEST(Door, EveryMessageNamesItsNameEscaped)
{
    // Names holding control characters; a file system takes all but the NUL.
    const std::string names[] = {"a\nb", "\x1b[2J", "tab\there", "cr\r", "bell\x07", "del\x7f", "\x01\x1f"};
    const Message messages[] = {
        {"a settings file that is not read",
         [](const std::string &name, const std::string &dir) {
             // Nothing of this name exists yet, as the message wants. The store case further down
             // makes a directory of the same name, so this one has to come before it.
             return said_by([&] { Options o{}; parse_command_line(&o, {"--config=" + dir + "/" + name}); });
         },
         "dotwick: settings file DIR/@ is not read: no such file\n", false},
        {"a settings file's bad line",
         [](const std::string &name, const std::string &) {
             // The settings text is passed in directly and the name is only the label of its
             // source, so no file is needed.
             return said_by([&] { Options o{}; read_settings_text(&o, "zoom = 0\n", name); });
         },
         "dotwick: @:1: zoom takes 1 to 8 or auto, not '0'; the line is ignored\n", false},
        {"a settings line's value",
         [](const std::string &name, const std::string &) {
             return said_by([&] { Options o{}; read_settings_text(&o, "pace = " + name + "\n", "f"); });
         },
         "dotwick: f:1: pace takes 25 to 100, not '@'; the line is ignored\n", true},
        {"a settings line's name",
         [](const std::string &name, const std::string &) {
             // The leading x makes the line begin with a plain letter and stands before the "@" in
             // the expected words too.
             return said_by([&] { Options o{}; read_settings_text(&o, "x" + name + " = 1\n", "f"); });
         },
         "dotwick: f:1: no setting is called 'x@'; the line is ignored\n", true},
        {"a key's name",
         [](const std::string &name, const std::string &) {
             return said_by([&] { Options o{}; read_settings_text(&o, "left = X" + name + "\n", "f"); });
         },
         "dotwick: f:1: no key is called 'X@'; the line is ignored\n", true},
        {"an unknown option",
         [](const std::string &name, const std::string &) {
             return said_by([&] { Options o{}; parse_command_line(&o, {"--x" + name}); });
         },
         "dotwick: unknown option '--x@'\n", false},
        {"a bad option value",
         [](const std::string &name, const std::string &) {
             return said_by([&] { Options o{}; parse_command_line(&o, {"--zoom", name}); });
         },
         "dotwick: --zoom takes 1 to 8 or auto, not '@'\n", false},
        {"a stray argument",
         [](const std::string &name, const std::string &) {
             // No name in the table starts with a dash, so each is taken as a stray argument and
             // not as an option.
             return said_by([&] { Options o{}; parse_command_line(&o, {name}); });
         },
         "dotwick: unexpected argument '@'\n", false},
        {"a demo that cannot be read",
         [](const std::string &name, const std::string &dir) {
             // The expected words stop after the colon, so the reason that follows is not
             // compared.
             return said_by([&] { load_demo((dir + "/" + name).c_str(), 0); });
         },
         "Demo DIR/@: ", false},
        {"a map that cannot be read",
         [](const std::string &name, const std::string &dir) {
             return said_by([&] { open_map((dir + "/" + name).c_str()); });
         },
         "Error with file DIR/@\n", false},
        {"a store that cannot be read",
         [](const std::string &name, const std::string &dir) {
             // A directory in the file's place is what makes the store unreadable. It stays there,
             // so the map checker's case, next in the table, is given a directory as well.
             std::filesystem::create_directory(dir + "/" + name);
             ScoreStore store{};
             return said_by([&] { read_scores(&store, dir + "/" + name); });
         },
         "dotwick: scores file DIR/@ left as it is: ", false},
        {"the map checker's report",
         [](const std::string &name, const std::string &dir) {
             return said_by([&] { check_map_file((dir + "/" + name).c_str()); });
         },
         "DIR/@: cannot be read", false},
    };
    const std::string dir = new_scratch_dir("messages");
    // With an empty name the paths below would start at the root of the file system.
    ASSERT_FALSE(dir.empty());
    for (const std::string &name : names) {
        for (const Message &m : messages) {
            // Three of the twelve messages are in_line and three of the seven names hold a line
            // end, return or tab, so 9 of the 84 pairs are skipped and 75 run.
            if (m.in_line && name.find_first_of("\n\r\t") != std::string::npos)
                continue;
            SCOPED_TRACE(m.what + (": " + shown_name(name)));
            std::string expected = m.expected;
            // Each search starts from the front again, so dir must not itself contain "DIR", or
            // the loop would not end. It must hold no "@" either, because the next step replaces
            // the first one.
            for (std::size_t at; (at = expected.find("DIR")) != std::string::npos;)
                expected.replace(at, 3, dir);
            expected.replace(expected.find('@'), 1, shown_name(name));
            const std::string text = all_of(m.say(name, dir));
            EXPECT_NE(text.find(expected), std::string::npos) << text;
            // The cast keeps bytes above 0x7f from counting as negative and failing. A raw newline
            // passes here, as messages end in one; a newline left in a name is caught by the
            // search for the expected words.
            for (const char c : text)
                EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)) << text;
        }
    }
    // The checks inside the loops do not end the test when they fail, so the directory is still
    // removed, with those the store case made.
    delete_scratch_dir(dir);
}

}  // namespace
