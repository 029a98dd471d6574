// Fresh temporary folders for tests that write files.
#pragma once

#include <string>

// Makes a new empty folder /tmp/dotwick-NAME-XXXXXX; "" when it cannot.
std::string new_scratch_dir(const char *name);

// Removes the folder and all in it; a folder left behind is no test failure.
void delete_scratch_dir(const std::string &dir);
