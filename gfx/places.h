// Inside the graphics layer: the one rule the platforms' files share on
// where a player's files live. The face is gfx/gfx.h.
#pragma once

#include <atomic>
#include <string>

// Raised once a quit is asked for (system.cpp): a wait for the lock ends then.
extern std::atomic<int> quit_asked;

// The folder name under each platform's data and config folders.
constexpr const char *PLACES_FOLDER = "dotwick";
constexpr const char *PLACES_FOLDER_WINDOWS = "Dotwick";

// A folder path with one separator at its end; "" stays "".
inline std::string with_separator(std::string folder, char separator)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != separator)
        folder += separator;
    return folder;
}
