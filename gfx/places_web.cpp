// A player's files in the browser: one folder of the module's memory file
// system, which the page fills from its storage before the game starts
// (web/keep.js) and which each replaced file is copied back to; the page
// holds both its folder and the calls on its files here. Opening a named
// file is open_posix.cpp's.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "gfx/places.h"

namespace {

constexpr const char *WEB_FOLDER = "/dotwick/";

}  // namespace

// Copies the file at path into the page's storage, if the page keeps files.
EM_JS(void, page_keep_file, (const char *path), {
    if (Module.keepFile) Module.keepFile(UTF8ToString(path));
});

std::string gfx_data_folder()
{
    EM_ASM({
        try { FS.mkdir(UTF8ToString($0)); } catch (e) {}
    }, WEB_FOLDER);
    return WEB_FOLDER;
}

std::string gfx_config_folder() { return WEB_FOLDER; }

// One page runs one game: nothing to lock against.
int gfx_lock_file(const char *) { return 0; }

void gfx_unlock_file() {}

int gfx_sync_file(std::FILE *file) { return std::fflush(file); }

int gfx_replace_file(const char *from, const char *to)
{
    if (std::rename(from, to) != 0)
        return -1;
    page_keep_file(to);
    return 0;
}
