// A player's files in the browser: one folder of the module's memory file
// system, which the page fills from its storage before the game starts
// (web/keep.js) and which each replaced file is copied back to. The page's
// lock stands for the desktop's lock file: tabs of one page share a store.
// Opening a named file is open_posix.cpp's.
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
            return LOCK_HELD;
        emscripten_sleep(STORE_LOCK_LOOK_MS);
    }
    page_unlock_store();
    return LOCK_BUSY;
}

void gfx_unlock_file() { page_unlock_store(); }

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
