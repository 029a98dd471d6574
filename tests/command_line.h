// A command line for parse_options in the tests: "dotwick" and then args.
#pragma once

#include <string>
#include <vector>

#include "game/options.h"

// Parses "dotwick" followed by args into options; the words stay alive
// until the next call, as argv's do for a program.
inline OptionsOutcome parse_command_line(Options *options, const std::vector<std::string> &args)
{
    static std::vector<std::string> words;
    words = args;
    words.insert(words.begin(), "dotwick");
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return parse_options(options, static_cast<int>(words.size()), argv.data());
}
