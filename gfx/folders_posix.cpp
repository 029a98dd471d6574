// Where a player's files live on POSIX desktops: the XDG folders. The
// calls on the files themselves are places_posix.cpp's.
#include <cstdlib>
#include <string>

#include "gfx/folder_names.h"
#include "gfx/places.h"

namespace {

// $NAME when it is an absolute path, as the XDG rules ask; else $HOME/fallback.
// A HOME that is not absolute is no home: it would name a folder relative to
// wherever the program was started.
std::string xdg_folder(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    if (value && value[0] == '/')
        return with_separator(value, '/') + PLACES_FOLDER + "/";
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return "";
    return with_separator(home, '/') + fallback + PLACES_FOLDER + "/";
}

}  // namespace

std::string gfx_data_folder() { return xdg_folder("XDG_DATA_HOME", ".local/share/"); }

std::string gfx_config_folder() { return xdg_folder("XDG_CONFIG_HOME", ".config/"); }
