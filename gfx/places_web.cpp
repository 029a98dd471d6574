// A player's files in the browser: one folder of the module's memory file
// system, which the page fills from its storage before the game starts
// (web/keep.js) and which each replaced file is copied back to; the page
// holds both its folder and the calls on its files here. Opening a named
// file is open_posix.cpp's.
#include <emscripten.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/places.h"

namespace {

constexpr const char *WEB_FOLDER = "/dotwick/";

}  // namespace

// Copies the file at path into the page's storage, if the page keeps files.
EM_JS(void, page_keep_file, (const char *path), {
    if (Module.keepFile) Module.keepFile(UTF8ToString(path));
});

std::string gfx_data_folder() { return WEB_FOLDER; }

int gfx_make_folders(const std::string &folder)
{
    EM_ASM({
        try { FS.mkdir(UTF8ToString($0)); } catch (e) {}
    }, folder.c_str());
    return 0;
}

std::string gfx_config_folder() { return WEB_FOLDER; }

// One page runs one game: nothing to lock against.
int gfx_lock_file(const char *) { return LOCK_HELD; }

void gfx_unlock_file() {}

std::FILE *gfx_new_temp_file(const std::string &beside, std::string *name)
{
    std::string made = beside + TEMP_FILE_INFIX + "XXXXXX" + TEMP_FILE_SUFFIX;
    const int fd = mkstemps(&made[0], static_cast<int>(std::strlen(TEMP_FILE_SUFFIX)));
    std::FILE *file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (fd >= 0 && !file) {
        close(fd);
        unlink(made.c_str());
    }
    if (file)
        *name = made;
    return file;
}

int gfx_sync_file(std::FILE *file) { return std::fflush(file); }

int gfx_replace_file(const char *from, const char *to)
{
    if (std::rename(from, to) != 0)
        return -1;
    page_keep_file(to);
    return 0;
}
