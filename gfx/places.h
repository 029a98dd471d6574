// The graphics layer's places: where a player's files live, and the calls
// that open a named file and replace a kept one whole. The folders are each
// layer's (folders_posix.cpp, folders_win32.cpp, gfx_null_names.cpp; the
// page's places_web.cpp). The file calls are each platform's
// (places_posix.cpp with open_posix.cpp, places_win32.cpp, places_web.cpp
// with open_posix.cpp): the rules link them to read maps, and the null
// layer and the tests' double use the machine's own.
#pragma once

#include <cstdio>
#include <string>

// The folder of kept scores, made if missing, with its separator at the end:
// $XDG_DATA_HOME/dotwick/ (~/.local/share/dotwick/), %APPDATA%\Dotwick\, or
// the page's storage; "" when the platform names none.
std::string gfx_data_folder();

// The folder of the settings file, as gfx_data_folder names it but not made:
// $XDG_CONFIG_HOME/dotwick/ (~/.config/dotwick/), %APPDATA%\Dotwick\, or the
// page's storage; "" when the platform names none.
std::string gfx_config_folder();

// Opens path for reading without waiting (a FIFO swapped in for the name
// is never waited on) and keeps it only when it is a regular file, whose
// reads then block as a file's do; null otherwise.
std::FILE *gfx_open_without_waiting(const char *path);

// Takes the lock file at path (made if missing), waiting while another
// program holds it; 0 once held, -1 when it cannot be made. One lock is held
// at a time: taking another lets the first go.
int gfx_lock_file(const char *path);

// Lets the lock taken by gfx_lock_file go; without one, does nothing.
void gfx_unlock_file();

// Sends a written file's bytes to the disk; 0 when they are there.
int gfx_sync_file(std::FILE *file);

// Renames from to to, replacing to in one step; 0 on success.
int gfx_replace_file(const char *from, const char *to);
