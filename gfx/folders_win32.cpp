// Where a player's files live on Windows: %APPDATA%\Dotwick. The calls on
// the files themselves are places_win32.cpp's.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "gfx/folder_names.h"
#include "gfx/places.h"

namespace {

// %APPDATA%\Dotwick\, or "" without APPDATA.
std::string appdata_folder()
{
    const char *appdata = std::getenv("APPDATA");
    if (!appdata || appdata[0] == '\0')
        return "";
    return with_separator(appdata, '\\') + PLACES_FOLDER_WINDOWS + "\\";
}

}  // namespace

std::string gfx_data_folder()
{
    const std::string folder = appdata_folder();
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string gfx_config_folder() { return appdata_folder(); }
