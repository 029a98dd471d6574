// A player's files on Windows: LockFileEx, _commit and a rename that
// replaces the old file. The folders are the layer's (folders_win32.cpp).
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "gfx/places.h"

namespace {

HANDLE lock_handle = INVALID_HANDLE_VALUE;  // the one lock file held

}  // namespace

// Windows has no FIFOs to swap in: open, then check the file that was opened.
std::FILE *gfx_open_without_waiting(const char *path)
{
    std::FILE *file = std::fopen(path, "rb");
    struct stat info;
    if (file && (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
        std::fclose(file);
        file = nullptr;
    }
    return file;
}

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
