// A player's files on POSIX systems: the XDG folders, flock, fsync, rename.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "gfx/gfx.h"
#include "gfx/places.h"

namespace {

int lock_fd = -1;  // the one lock file held, or -1

// $NAME when it is an absolute path, as the XDG rules ask; else $HOME/fallback.
std::string xdg_folder(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    if (value && value[0] == '/')
        return with_separator(value, '/') + PLACES_FOLDER + "/";
    const char *home = std::getenv("HOME");
    if (!home || home[0] == '\0')
        return "";
    return with_separator(home, '/') + fallback + PLACES_FOLDER + "/";
}

}  // namespace

std::string gfx_data_folder()
{
    const std::string folder = xdg_folder("XDG_DATA_HOME", ".local/share/");
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string gfx_config_folder() { return xdg_folder("XDG_CONFIG_HOME", ".config/"); }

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
