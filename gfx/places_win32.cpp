// A player's files on Windows: %APPDATA%\Dotwick, LockFileEx, _commit and a
// rename that replaces the old file.
#include <io.h>
// Windows names a bitmap record BITMAP too: out of the way of the layer's.
#define BITMAP WINDOWS_BITMAP
#include <windows.h>
#undef BITMAP

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "gfx/gfx.h"
#include "gfx/places.h"

namespace {

HANDLE lock_handle = INVALID_HANDLE_VALUE;  // the one lock file held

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

int gfx_lock_file(const char *path)
{
    gfx_unlock_file();
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    OVERLAPPED whole = {};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        CloseHandle(file);
        return -1;
    }
    lock_handle = file;
    return 0;
}

void gfx_unlock_file()
{
    if (lock_handle == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(lock_handle);  // closing lets the lock go
    lock_handle = INVALID_HANDLE_VALUE;
}

int gfx_sync_file(std::FILE *file)
{
    if (std::fflush(file) != 0)
        return -1;
    return _commit(_fileno(file));
}

int gfx_replace_file(const char *from, const char *to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}
