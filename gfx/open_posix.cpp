// Opening a named file on POSIX systems, and in the page, whose module has
// POSIX's calls: never waiting in the open, and kept only when it is a file
// of the kind asked for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gfx/places.h"

namespace {

bool is_regular(mode_t mode) { return S_ISREG(mode); }

bool is_not_fifo(mode_t mode) { return !S_ISFIFO(mode) && !S_ISSOCK(mode); }

// Opens path with flags and O_NONBLOCK, so that the open never waits (a
// FIFO's would wait for the other end for ever), and keeps the descriptor
// only when kept says yes to its file's mode; its reads and writes then
// block again as a file's do.
std::FILE *open_unwaited(const char *path, int flags, const char *mode, bool (*kept)(mode_t))
{
    const int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info;
    const int now = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !kept(info.st_mode) || now == -1 ||
        fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE *file = fdopen(fd, mode);
    if (!file)
        close(fd);
    return file;
}

}  // namespace

// The name may have been swapped for a FIFO since it was looked up: only a
// regular file is kept.
std::FILE *gfx_open_without_waiting(const char *path)
{
    return open_unwaited(path, O_RDONLY, "rb", is_regular);
}

// A FIFO in the name's place has its open fail at once (no reader) or is
// let go (a reader).
std::FILE *gfx_open_to_write_without_waiting(const char *path)
{
    return open_unwaited(path, O_WRONLY | O_CREAT | O_TRUNC, "wb", is_not_fifo);
}
