// Where a player's files live on POSIX desktops: the XDG folders. The
// calls on the files themselves are places_posix.cpp's.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "gfx/folder_names.h"
#include "gfx/places.h"

namespace {

// $NAME when it is an absolute path, as the XDG rules ask; else $HOME/fallback.
std::string xdg_folder(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    if (value && value[0] == '/')
        return with_separator(value, '/') + PLACES_FOLDER + "/";
    const char *home = std::getenv("HOME");
    if (!home || home[0] == '\0')
        return "";
    return with_separator(home, '/') + fallback + PLACES_FOLDER + "/";
}

}  // namespace

std::string gfx_data_folder()
{
    const std::string folder = xdg_folder("XDG_DATA_HOME", ".local/share/");
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string gfx_config_folder() { return xdg_folder("XDG_CONFIG_HOME", ".config/"); }
