// Inside the graphics layer: the one rule the platforms' folder files
// share on where a player's files live. The face is gfx/places.h.
#pragma once

#include <string>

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
