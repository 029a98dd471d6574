// Fresh temporary folders for tests that write files.
#include "tests/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

std::string new_scratch_dir(const char *name)
{
    std::string path = std::string("/tmp/dotwick-") + name + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's in path itself, so path then names the real
    // folder.
    return mkdtemp(path.data()) ? path : std::string();
}

void delete_scratch_dir(const std::string &dir)
{
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
