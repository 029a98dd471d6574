// Where a player's files live on Windows: %APPDATA%\Dotwick. The calls on
// the files themselves are places_win32.cpp's.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/folder_names.h"
#include "gfx/places.h"

namespace {

// %APPDATA%\Dotwick\, or "" without APPDATA or with one that is not an
// absolute path (it would name a folder relative to the working folder).
std::string appdata_folder()
{
    const char *appdata = std::getenv("APPDATA");
    if (!appdata || !std::filesystem::path(appdata).is_absolute())
        return "";
    return with_separator(appdata, '\\') + PLACES_FOLDER_WINDOWS + "\\";
}

}  // namespace

std::string gfx_data_folder() { return appdata_folder(); }

std::string gfx_config_folder() { return appdata_folder(); }
