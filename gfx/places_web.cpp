// A player's files in the browser: one folder of the module's memory file
// system, which the page fills from its storage before the game starts
// (web/keep.js) and which each replaced file is copied back to. The page's
// lock stands for the desktop's lock file: tabs of one page share a store.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "gfx/gfx.h"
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

// Takes the page's lock of the kept scores (the browser's Web Locks,
// shared by every tab of the page), waiting for it without blocking the
// page, and has the page put the stored scores into the folder again:
// another tab may have kept or forgotten games since this one started, and
// the game reads the store again once it holds the lock.
EM_ASYNC_JS(int, page_lock_store, (), {
    if (Module.lockStore) await Module.lockStore();
    return 0;
});

// Lets the page's lock go.
EM_JS(void, page_unlock_store, (), {
    if (Module.unlockStore) Module.unlockStore();
});

int gfx_lock_file(const char *) { return page_lock_store(); }

void gfx_unlock_file() { page_unlock_store(); }

int gfx_sync_file(std::FILE *file) { return std::fflush(file); }

int gfx_replace_file(const char *from, const char *to)
{
    if (std::rename(from, to) != 0)
        return -1;
    page_keep_file(to);
    return 0;
}
