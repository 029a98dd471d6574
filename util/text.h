// Text that the programs print on behalf of the user: names and arguments.
#pragma once

#include <string>

// text with its control characters written as escapes (\n, \t, \x1b ...),
// so that a name or an argument can never reach the terminal raw; every
// other byte, UTF-8 included, stays as it is.
std::string shown_name(const char *text);
