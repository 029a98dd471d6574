// Text that the programs print on behalf of the user: names and arguments,
// and the one door every line a player sees leaves by.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// text with its control characters written as escapes (\n, \t, \x1b, \x00
// ...), so that a name or an argument can never reach the terminal raw;
// every other byte, UTF-8 included, stays as it is.
std::string shown_name(std::string_view text);
std::string shown_name(const char *text);

// Where say sends a line.
enum SayTo : std::int32_t {
    SAY_OUT = 0,           // standard output
    SAY_ERROR = 1,         // standard error
    SAY_OUT_NOTICE = 2,    // the layer's show_notice: standard output, and a
    SAY_ERROR_NOTICE = 3,  // box from the Windows windowed program, which has no console
};

// The door for every line a player sees that names a file, a value or a
// setting: text with each "{}" replaced by the next of the count names,
// shown with shown_name, sent where to says. The text is the program's own;
// only names come from outside.
void say_named(SayTo to, std::string_view text, const std::string_view *names, std::size_t count);

// The same door into a stream of the caller's (the map checker's report,
// which the page reads back).
void say_into_named(std::FILE *out, std::string_view text, const std::string_view *names,
                    std::size_t count);

inline void say_into(std::FILE *out, std::string_view text,
                     std::initializer_list<std::string_view> names = {})
{
    say_into_named(out, text, names.begin(), names.size());
}

// The same door with the names written out: say(SAY_ERROR, "Error with file {}\n", {path}).
inline void say(SayTo to, std::string_view text, std::initializer_list<std::string_view> names = {})
{
    say_named(to, text, names.begin(), names.size());
}

// value with digits places after the point, as "%.*f" prints it.
std::string decimals(double value, std::int32_t digits);
