// A player's files on POSIX systems: folders made for the player alone, a
// lock file opened without following a link and waited for a bounded time,
// temporary files of their own, fsync, rename. Where the folders are is the
// layer's (folders_posix.cpp); opening a named file is open_posix.cpp's.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>

#include "gfx/places.h"

namespace {

constexpr int LOCK_POLL_MS = 20;  // how often a held lock is tried again

int lock_fd = -1;  // the one lock file held, or -1

// Opens the lock file at path, made for the player alone if missing; never
// through a link, and nothing but a plain file (a FIFO cannot hold the open).
int open_lock(const char *path)
{
    const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Sleeps one poll of the lock; a signal cuts it short.
void wait_a_poll()
{
    const timespec poll = {0, LOCK_POLL_MS * 1000000L};
    nanosleep(&poll, nullptr);
}

}  // namespace

int gfx_make_folders(const std::string &folder)
{
    // Each missing folder from the top down, 0700 as the XDG rules ask; the
    // ones already there stay as they are.
    for (std::size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1))
        if (mkdir(folder.substr(0, end).c_str(), 0700) != 0 && errno != EEXIST)
            return -1;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : -1;
}

int gfx_lock_file(const char *path)
{
    gfx_unlock_file();
    const int fd = open_lock(path);
    if (fd < 0)
        return LOCK_FAILED;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOCK_WAIT_MS);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            close(fd);
            errno = error;
            return LOCK_FAILED;
        }
        if (quit_asked || std::chrono::steady_clock::now() >= until) {
            close(fd);
            return LOCK_BUSY;
        }
        wait_a_poll();
    }
    lock_fd = fd;
    return LOCK_HELD;
}

void gfx_unlock_file()
{
    if (lock_fd < 0)
        return;
    close(lock_fd);  // closing lets the lock go
    lock_fd = -1;
}

std::FILE *gfx_new_temp_file(const std::string &beside, std::string *name)
{
    // mkostemps makes the file exclusively (a link planted there is not
    // followed), only the player may read it, and the name is its own.
    std::string made = beside + TEMP_FILE_INFIX + "XXXXXX" + TEMP_FILE_SUFFIX;
    const int suffix = static_cast<int>(std::char_traits<char>::length(TEMP_FILE_SUFFIX));
    const int fd = mkostemps(&made[0], suffix, O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::FILE *file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        unlink(made.c_str());
        errno = error;
        return nullptr;
    }
    *name = made;
    return file;
}

int gfx_sync_file(std::FILE *file)
{
    if (std::fflush(file) != 0)
        return -1;
    return fsync(fileno(file));
}

int gfx_replace_file(const char *from, const char *to) { return std::rename(from, to); }
