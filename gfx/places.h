// The graphics layer's places: where a player's files live, and the calls
// that open a named file and replace a kept one whole. The folders are each
// layer's (folders_posix.cpp, folders_win32.cpp, gfx_null_names.cpp; the
// page's places_web.cpp). The file calls are each platform's
// (places_posix.cpp with open_posix.cpp, places_win32.cpp, places_web.cpp
// with open_posix.cpp): the rules link them to read maps, and the null
// layer and the tests' double use the machine's own.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

// Raised once a quit is asked for (each layer's): a wait for the lock ends then.
extern std::atomic<int> quit_asked;

// The folder of kept scores, with its separator at the end:
// $XDG_DATA_HOME/dotwick/ (~/.local/share/dotwick/), %APPDATA%\Dotwick\, or
// the page's storage; "" when the platform names none. Nothing is made.
std::string gfx_data_folder();

// The folder of the settings file, as gfx_data_folder names it:
// $XDG_CONFIG_HOME/dotwick/ (~/.config/dotwick/), %APPDATA%\Dotwick\, or the
// page's storage; "" when the platform names none.
std::string gfx_config_folder();

// Opens path for reading without waiting (a FIFO swapped in for the name
// is never waited on) and keeps it only when it is a regular file, whose
// reads then block as a file's do; null otherwise.
std::FILE *gfx_open_without_waiting(const char *path);

// Makes folder and the folders above it that are missing, each for the
// player alone (0700 on POSIX); 0 when folder is there.
int gfx_make_folders(const std::string &folder);

// Opens path for writing, emptied or made, without waiting: a FIFO in its
// place has its open fail at once or is let go; null then, or on an error.
std::FILE *gfx_open_to_write_without_waiting(const char *path);

// What gfx_lock_file reports.
enum LockTaken : int {
    LOCK_HELD = 0,     // the lock is held
    LOCK_FAILED = -1,  // the lock file cannot be made or opened (errno says why)
    LOCK_BUSY = 1,     // another program held it for LOCK_WAIT_MS, or a quit was asked meanwhile
};

// How long gfx_lock_file waits while another program holds the lock.
constexpr int LOCK_WAIT_MS = 2000;

// Takes the lock file at path (made if missing, for the player alone; never
// through a link), waiting at most LOCK_WAIT_MS while another program holds
// it, and no longer once a quit is asked for. One lock is held at a time:
// taking another lets the first go.
int gfx_lock_file(const char *path);

// Lets the lock taken by gfx_lock_file go; without one, does nothing.
void gfx_unlock_file();

// A temporary file's name: the file it stands beside, TEMP_FILE_INFIX, six
// characters of its own and TEMP_FILE_SUFFIX.
constexpr const char *TEMP_FILE_INFIX = ".";
constexpr const char *TEMP_FILE_SUFFIX = ".new";

// Makes a new temporary file beside the file at beside, exclusively (never
// over anything there, a link included), for the player alone, open for
// writing; its name in *name. Null when it cannot be made (errno says why).
std::FILE *gfx_new_temp_file(const std::string &beside, std::string *name);

// Sends a written file's bytes to the disk; 0 when they are there.
int gfx_sync_file(std::FILE *file);

// Renames from to to, replacing to in one step; 0 on success.
int gfx_replace_file(const char *from, const char *to);
