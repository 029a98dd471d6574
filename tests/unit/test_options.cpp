// The command line: what each option sets, what ends the program at once,
// and what is refused with the usage on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/options.h"
#include "tests/command_line.h"
#include "tests/fake_gfx.h"

namespace {

// What one parse gave, returned by value. The notices are not part of it: they are shared state in
// the fake, and the next parse clears them, so a test must look at them before it parses again.
struct Parsed {
    OptionsOutcome outcome;
    Options options;
};

// Parses "dotwick" followed by args; the words stay alive, as argv's do.
Parsed parse(const std::vector<std::string> &args)
{
    // Without this, notices of an earlier case would add to the count, and the checks for exactly
    // one notice or none would fail.
    fake::reset();
    Parsed parsed{};
    parsed.outcome = parse_command_line(&parsed.options, args);
    return parsed;
}

// An empty command line must start play, say nothing and leave the display at zoom 1 with both
// switches off.
TEST(Options, NoneMeansTodaysProgram)
{
    const Parsed parsed = parse({});
    EXPECT_EQ(parsed.outcome, OPTIONS_PLAY);
    EXPECT_EQ(parsed.options.display.zoom, 1);
    EXPECT_EQ(parsed.options.display.fullscreen, 0);
    EXPECT_EQ(parsed.options.display.autopause, 0);
    EXPECT_EQ(parsed.options.maps_dir, nullptr);
    EXPECT_TRUE(fake::notices().empty());
}

// Each case lists the whole expected result, not just the option it gives, so it also shows that
// the other options keep their defaults: "--fullscreen" expects zoom 1 and autopause 0.
struct Accepted {
    std::vector<std::string> args;
    std::int32_t zoom, fullscreen, autopause;
    const char *maps_dir;  // null for none
};

TEST(Options, AcceptedForms)
{
    // A value may be the next word or follow "=", and the first "=" is the one that splits:
    // "--maps=/tmp/x=y" gives "/tmp/x=y". When an option is repeated the last one wins, so
    // "--zoom=2 --zoom=5" gives 5. A closing "--" is accepted.
    const Accepted cases[] = {
        {{"--zoom", "3"}, 3, 0, 0, nullptr},
        {{"--zoom=3"}, 3, 0, 0, nullptr},
        {{"--zoom=1"}, 1, 0, 0, nullptr},
        {{"--zoom", "8"}, 8, 0, 0, nullptr},
        {{"--zoom", "auto"}, ZOOM_AUTO, 0, 0, nullptr},
        {{"--zoom=2", "--zoom=5"}, 5, 0, 0, nullptr},
        {{"--fullscreen"}, 1, 1, 0, nullptr},
        {{"--autopause", "--fullscreen"}, 1, 1, 1, nullptr},
        {{"--maps", "my maps"}, 1, 0, 0, "my maps"},
        {{"--maps=/tmp/x=y"}, 1, 0, 0, "/tmp/x=y"},
        {{"--zoom", "auto", "--maps", "m", "--"}, ZOOM_AUTO, 0, 0, "m"},
    };
    for (const Accepted &c : cases) {
        const Parsed parsed = parse(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.outcome, OPTIONS_PLAY) << what;
        EXPECT_EQ(parsed.options.display.zoom, c.zoom) << what;
        EXPECT_EQ(parsed.options.display.fullscreen, c.fullscreen) << what;
        EXPECT_EQ(parsed.options.display.autopause, c.autopause) << what;
        if (c.maps_dir)
            EXPECT_STREQ(parsed.options.maps_dir, c.maps_dir) << what;
        else
            EXPECT_EQ(parsed.options.maps_dir, nullptr) << what;
        // An accepted command line leaves no message of any kind.
        EXPECT_TRUE(fake::notices().empty()) << what;
    }
}

TEST(Options, HelpAndVersionAnswerOnStandardOutput)
{
    // "--bogus" would be refused on its own, but "--help" comes first and ends the parsing, so it
    // is never complained about.
    Parsed parsed = parse({"--help", "--bogus"});
    EXPECT_EQ(parsed.outcome, OPTIONS_DONE);
    ASSERT_EQ(fake::notices().size(), 1u);
    const std::string help = fake::notices()[0].text;
    EXPECT_EQ(fake::notices()[0].is_error, 0);
    // rfind with position 0 can match only at the very start, so the usage line must open the
    // text.
    EXPECT_EQ(help.rfind("Usage: dotwick [OPTION]...\n", 0), 0u) << help;
    for (const char *option : {"--zoom N", "--zoom auto", "--fullscreen", "--autopause", "--maps DIR",
                               "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;

    parsed = parse({"--version"});
    EXPECT_EQ(parsed.outcome, OPTIONS_DONE);
    // One notice again, not two, because parse cleared the one from the help.
    ASSERT_EQ(fake::notices().size(), 1u);
    EXPECT_EQ(fake::notices()[0].text, "dotwick 1.00\n");
    EXPECT_EQ(fake::notices()[0].is_error, 0);
}

struct Refused {
    std::vector<std::string> args;
    // A null here marks a line that is accepted after all, as the last case is.
    const char *first_line;
};

TEST(Options, RefusedWithUsageOnStandardError)
{
    // "--zoom" as the last word lacks a value, while "--zoom=" has an empty one, and the two get
    // different messages. "--zoom -3" takes "-3" as the value in spite of its dash. A single dash
    // makes no option, so "-h" is an unexpected argument. "--" may only come last: with "x" after
    // it, the message names the "--".
    const Refused cases[] = {
        {{"--bogus"}, "dotwick: unknown option '--bogus'"},
        {{"--zoom"}, "dotwick: option '--zoom' needs a value"},
        {{"--maps"}, "dotwick: option '--maps' needs a value"},
        {{"--zoom", "0"}, "dotwick: --zoom takes 1 to 8 or auto, not '0'"},
        {{"--zoom", "9"}, "dotwick: --zoom takes 1 to 8 or auto, not '9'"},
        {{"--zoom=12"}, "dotwick: --zoom takes 1 to 8 or auto, not '12'"},
        {{"--zoom="}, "dotwick: --zoom takes 1 to 8 or auto, not ''"},
        {{"--zoom", "-3"}, "dotwick: --zoom takes 1 to 8 or auto, not '-3'"},
        {{"--zoom=Auto"}, "dotwick: --zoom takes 1 to 8 or auto, not 'Auto'"},
        {{"--maps="}, "dotwick: --maps needs a folder"},
        {{"--fullscreen=yes"}, "dotwick: option '--fullscreen' takes no value"},
        {{"--help=1"}, "dotwick: option '--help' takes no value"},
        {{"-h"}, "dotwick: unexpected argument '-h'"},
        {{"map00.txt"}, "dotwick: unexpected argument 'map00.txt'"},
        {{"--", "x"}, "dotwick: unexpected argument '--'"},
        // control characters in what the user typed are shown escaped
        {{"a\nb"}, "dotwick: unexpected argument 'a\\nb'"},
        {{"--\x1b[2J"}, "dotwick: unknown option '--\\x1b[2J'"},
        {{"--zoom=\t"}, "dotwick: --zoom takes 1 to 8 or auto, not '\\t'"},
        {{"--pace=\x1b[2J"}, "dotwick: --pace takes 25 to 100, not '\\x1b[2J'"},
        {{"--zoom=2", "--"}, nullptr},  // accepted: "--" ends the options
    };
    for (const Refused &c : cases) {
        const Parsed parsed = parse(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        // For "--zoom=2 --" the outcome is all that is checked.
        if (!c.first_line) {
            EXPECT_EQ(parsed.outcome, OPTIONS_PLAY) << what;
            continue;
        }
        EXPECT_EQ(parsed.outcome, OPTIONS_BAD) << what;
        ASSERT_EQ(fake::notices().size(), 1u) << what;
        const std::string text = fake::notices()[0].text;
        EXPECT_EQ(fake::notices()[0].is_error, 1) << what;
        // The usage follows the complaint in the same notice, so the text is cut at the first
        // newline before comparing.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line) << what;
        // The newline in front of "Usage" makes sure that it starts a line of its own after the
        // complaint.
        EXPECT_NE(text.find("\nUsage: dotwick [OPTION]...\n"), std::string::npos) << text;
    }
}


// A refused command line: status 2 and one notice, whose first line is first_line.
void expect_refused(const Parsed &parsed, const char *first_line, const std::string &what)
{
    EXPECT_EQ(parsed.outcome, OPTIONS_BAD) << what;
    // Guards the element read below. A failed ASSERT returns from this helper alone, which must
    // therefore be void, and the calling test goes on with its next case.
    ASSERT_EQ(fake::notices().size(), 1u) << what;
    const std::string text = fake::notices()[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')), first_line) << what;
}

TEST(Options, DemoFilesAndTheirRefusals)
{
    // clang-format off
    const struct {
        // --playdemo and --timedemo fill the same demo_path and differ in demo_timed. After
        // "--timedemo a --playdemo b" the path is "b" and the flag is 0 again, so the later option
        // must also undo the earlier one's flag. --record is refused beside either of them.
        std::vector<std::string> args;
        const char *record, *demo;
        std::int32_t timed;
        const char *first_line;  // null when accepted
    } cases[] = {
        {{"--record", "game.dwd"},              "game.dwd", nullptr,  0, nullptr},
        {{"--playdemo=a.dwd"},                  nullptr,    "a.dwd",  0, nullptr},
        {{"--timedemo", "a.dwd"},               nullptr,    "a.dwd",  1, nullptr},
        {{"--timedemo", "a", "--playdemo", "b"}, nullptr,   "b",      0, nullptr},
        {{"--record="},        nullptr, nullptr, 0, "dotwick: --record needs a file"},
        {{"--playdemo"},       nullptr, nullptr, 0, "dotwick: option '--playdemo' needs a value"},
        {{"--record", "r", "--playdemo", "p"}, nullptr, nullptr, 0,
         "dotwick: --record does not go with --playdemo or --timedemo"},
    };
    // clang-format on
    for (const auto &c : cases) {
        const Parsed parsed = parse(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        if (c.first_line) {
            expect_refused(parsed, c.first_line, what);
            // The paths and the flag listed for a refused case are not compared.
            continue;
        }
        EXPECT_EQ(parsed.outcome, OPTIONS_PLAY) << what;
        EXPECT_STREQ(parsed.options.record_path ? parsed.options.record_path : "", c.record ? c.record : "") << what;
        EXPECT_STREQ(parsed.options.demo_path ? parsed.options.demo_path : "", c.demo ? c.demo : "") << what;
        EXPECT_EQ(parsed.options.demo_timed, c.timed) << what;
    }
    // The notices checked next come from this parse, the last one made.
    const Parsed help = parse({"--help"});
    ASSERT_EQ(fake::notices().size(), 1u);
    for (const char *option : {"--record FILE", "--playdemo FILE", "--timedemo FILE"})
        EXPECT_NE(fake::notices()[0].text.find(option), std::string::npos) << option;
    EXPECT_EQ(help.outcome, OPTIONS_DONE);
}

TEST(Options, SeedSpeedAndThePlaySettings)
{
    // clang-format off
    const struct {
        // "--speed=2" is accepted ahead of "--playdemo=d", so whether the two go together can be
        // judged only after all the words are read. --timedemo does not do in place of --playdemo.
        // "--playdemo d --speed 3" is refused for its value. A seed goes with --record but not
        // with a demo being played.
        std::vector<std::string> args;
        std::int32_t seeded, seed, speed;
        const char *first_line;  // null when accepted
    } cases[] = {
        {{},                                      0, 0,          1, nullptr},
        {{"--seed", "0"},                         1, 0,          1, nullptr},
        {{"--seed=2147483647", "--record", "r"},  1, 2147483647, 1, nullptr},
        {{"--playdemo", "d", "--speed", "8"},     0, 0,          8, nullptr},
        {{"--speed=2", "--playdemo=d"},           0, 0,          2, nullptr},
        {{"--seed", "2147483648"}, 0, 0, 1, "dotwick: --seed takes 0 to 2147483647, not '2147483648'"},
        {{"--seed", "-1"},         0, 0, 1, "dotwick: --seed takes 0 to 2147483647, not '-1'"},
        {{"--playdemo", "d", "--speed", "3"}, 0, 0, 1, "dotwick: --speed takes 2, 4 or 8, not '3'"},
        {{"--speed", "2"},                    0, 0, 1, "dotwick: --speed goes with --playdemo"},
        {{"--timedemo", "d", "--speed", "2"}, 0, 0, 1, "dotwick: --speed goes with --playdemo"},
        {{"--playdemo", "d", "--seed", "5"},  0, 0, 1,
         "dotwick: --seed does not go with --playdemo or --timedemo: a demo carries its draws"},
    };
    // clang-format on
    for (const auto &c : cases) {
        const Parsed parsed = parse(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        if (c.first_line) {
            expect_refused(parsed, c.first_line, what);
            continue;
        }
        EXPECT_EQ(parsed.outcome, OPTIONS_PLAY) << what;
        EXPECT_EQ(parsed.options.seeded, c.seeded) << what;
        EXPECT_EQ(parsed.options.seed, c.seed) << what;
        EXPECT_EQ(parsed.options.speed, c.speed) << what;
    }
    // The text of the options that change play reads back into them, and
    // refuses a line of any other option.
    Parsed paced = parse({"--pace", "40"});
    // Taken from paced before the next parse; for "--pace 40" it holds the pace as a settings
    // line.
    const std::string text = play_settings_text(&paced.options);
    // Starts from the default pace of 100, so the 40 below must come from the text.
    Parsed fresh = parse({});
    std::string fault;
    ASSERT_TRUE(read_play_settings(&fresh.options, text, &fault)) << fault;
    EXPECT_EQ(fresh.options.pace, 40);
    EXPECT_EQ(play_settings_text(&fresh.options), text);
    // Both refusals must leave fresh as it was: zoom is no setting that changes play, and a pace
    // of 7 is below the least allowed, 25. Zoom therefore stays 1 and pace stays 40.
    EXPECT_FALSE(read_play_settings(&fresh.options, "zoom = 3\n", &fault));
    EXPECT_FALSE(read_play_settings(&fresh.options, "pace = 7\n", &fault));
    EXPECT_EQ(fresh.options.display.zoom, 1);
    EXPECT_EQ(fresh.options.pace, 40);
}

}  // namespace
