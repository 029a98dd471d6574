// Opening a named file on POSIX systems, and in the page, whose module has
// POSIX's calls: without waiting, and kept only when it is a regular file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gfx/places.h"

// The name may have been swapped for a FIFO since it was looked up, and a
// FIFO's open would wait for a writer for ever. The descriptor is then kept
// only if it is a regular file, and reads on it block again as a file's do.
std::FILE *gfx_open_without_waiting(const char *path)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags == -1 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE *file = fdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}
