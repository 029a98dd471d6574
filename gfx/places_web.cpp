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

// The page's lock of the kept scores (the browser's Web Locks, shared by
// every tab of the page, web/keep.js): asked for, then looked for between
// short sleeps, so that the page goes on meanwhile. Once the page holds it,
// it has put the stored scores into the folder again (another tab may have
// kept or forgotten games since this one started), and the game reads
// them again.
EM_JS(void, page_ask_store_lock, (), {
    if (Module.askStoreLock) Module.askStoreLock();
});

EM_JS(int, page_holds_store_lock, (), {
    return !Module.askStoreLock || Module.storeLockHeld ? 1 : 0;
});

// Lets the page's lock go, or, not yet had, drops the wish for it.
EM_JS(void, page_unlock_store, (), {
    if (Module.unlockStore) Module.unlockStore();
});

namespace {

// How often, and how many times at most (two seconds), the lock is looked for.
constexpr int STORE_LOCK_LOOK_MS = 5;
constexpr int STORE_LOCK_LOOKS = 400;

}  // namespace

int gfx_lock_file(const char *)
{
    page_ask_store_lock();
    for (int look = 0; look < STORE_LOCK_LOOKS; ++look) {
        if (page_holds_store_lock())
            return 0;
        emscripten_sleep(STORE_LOCK_LOOK_MS);
    }
    page_unlock_store();
    return -1;
}

void gfx_unlock_file() { page_unlock_store(); }

int gfx_sync_file(std::FILE *file) { return std::fflush(file); }

// The old file goes first: the memory file system's rename over a file
// leaves the old one findable by its name once the new one is removed
// (its table of names keeps the old node), so the page's unlink of a
// forgotten store would bring the old scores back. Nothing else reads the
// folder in between.
int gfx_replace_file(const char *from, const char *to)
{
    std::remove(to);
    if (std::rename(from, to) != 0)
        return -1;
    page_keep_file(to);
    return 0;
}
