// A player's files on Windows: folders made, a lock file opened without
// following a link and waited for a bounded time, temporary files of their
// own, _commit and a rename that replaces the old file. Where the folders
// are is the layer's (folders_win32.cpp).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
// Windows names a bitmap record BITMAP too: out of the way of the layer's.
#define BITMAP WINDOWS_BITMAP
#include <windows.h>
#undef BITMAP

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "gfx/places.h"

namespace {

constexpr DWORD LOCK_POLL_MS = 20;  // how often a held lock is tried again
constexpr int TEMP_TRIES = 100;     // names tried for a temporary file

HANDLE lock_handle = INVALID_HANDLE_VALUE;  // the one lock file held

// Opens or makes the lock file at path; a link there is opened as itself,
// not followed, and anything but a plain file is let go.
HANDLE open_lock(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return file;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// A name of its own for a temporary file beside beside: the process and a count.
std::string temp_name(const std::string &beside, int attempt)
{
    static unsigned count = 0;
    char middle[16];
    std::snprintf(middle, sizeof middle, "%06x",
                  static_cast<unsigned>((GetCurrentProcessId() * 7919u + GetTickCount() + ++count + attempt) & 0xffffff));
    return beside + TEMP_FILE_INFIX + middle + TEMP_FILE_SUFFIX;
}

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

// Windows has no FIFOs: a plain open.
std::FILE *gfx_open_to_write_without_waiting(const char *path) { return std::fopen(path, "wb"); }

int gfx_make_folders(const std::string &folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error) ? 0 : -1;
}

int gfx_lock_file(const char *path)
{
    gfx_unlock_file();
    HANDLE file = open_lock(path);
    if (file == INVALID_HANDLE_VALUE)
        return LOCK_FAILED;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOCK_WAIT_MS);
    OVERLAPPED whole = {};
    while (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            CloseHandle(file);
            return LOCK_FAILED;
        }
        if (quit_asked || std::chrono::steady_clock::now() >= until) {
            CloseHandle(file);
            return LOCK_BUSY;
        }
        Sleep(LOCK_POLL_MS);
    }
    lock_handle = file;
    return LOCK_HELD;
}

void gfx_unlock_file()
{
    if (lock_handle == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(lock_handle);  // closing lets the lock go
    lock_handle = INVALID_HANDLE_VALUE;
}

std::FILE *gfx_new_temp_file(const std::string &beside, std::string *name)
{
    // CREATE_NEW makes the file only where nothing is, a link included.
    for (int attempt = 0; attempt < TEMP_TRIES; ++attempt) {
        const std::string made = temp_name(beside, attempt);
        HANDLE handle = CreateFileA(made.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        std::FILE *file = fd < 0 ? nullptr : _fdopen(fd, "wb");
        if (!file) {
            if (fd < 0)
                CloseHandle(handle);
            else
                _close(fd);
            DeleteFileA(made.c_str());
            return nullptr;
        }
        *name = made;
        return file;
    }
    return nullptr;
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
