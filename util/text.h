// Text that the programs print on behalf of the user: names and arguments,
// and the one door every line a player sees leaves by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// text with its control characters written as escapes (\n, \t, \x1b, \x00
// ...), so that a name or an argument can never reach the terminal raw;
// every other byte, UTF-8 included, stays as it is.
std::string shown_name(const std::string &text);
std::string shown_name(const char *text);

// Where say sends a line.
enum SayTo : std::int32_t {
    SAY_OUT = 0,           // standard output
    SAY_ERROR = 1,         // standard error
    SAY_OUT_NOTICE = 2,    // the layer's show_notice: standard output, and a
    SAY_ERROR_NOTICE = 3,  // box from the Windows windowed program, which has no console
};

// The door for every line a player sees that names a file, a value or a
// setting: text with each "{}" replaced by the next of names, shown with
// shown_name, sent where to says. The text is the program's own; only
// names come from outside.
void say(SayTo to, const std::string &text, const std::vector<std::string> &names = {});

// value with digits places after the point, as "%.*f" prints it.
std::string decimals(double value, std::int32_t digits);
