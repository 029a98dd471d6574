// A player's files on POSIX systems: flock, fsync, rename. The folders are
// the layer's (folders_posix.cpp); opening a named file is open_posix.cpp's.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "gfx/places.h"

namespace {

int lock_fd = -1;  // the one lock file held, or -1

}  // namespace

int gfx_lock_file(const char *path)
{
    gfx_unlock_file();
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    lock_fd = fd;
    return 0;
}

void gfx_unlock_file()
{
    if (lock_fd < 0)
        return;
    close(lock_fd);  // closing lets the lock go
    lock_fd = -1;
}

int gfx_sync_file(std::FILE *file)
{
    if (std::fflush(file) != 0)
        return -1;
    return fsync(fileno(file));
}

int gfx_replace_file(const char *from, const char *to) { return std::rename(from, to); }
