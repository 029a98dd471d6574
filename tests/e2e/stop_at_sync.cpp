// A test-only library, preloaded into a program, that stops it (SIGSTOP) in
// the middle of writing a file a player keeps: when the program asks for a
// temporary file (a name ending ".new") to be synced to the disk, before the
// rename that puts it in place. With DOTWICK_STOP_HALF set, the temporary
// file is first cut to half its length, as a write cut short leaves it. The
// test then kills the program, or lets it go on (SIGCONT).
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using SyncFn = int (*)(int);

// The path of an open descriptor, "" when it has none.
std::string path_of(int fd)
{
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int fsync(int fd)
{
    static const SyncFn real_fsync = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fsync"));
    if (ends_with(path_of(fd), ".new")) {
        struct stat st;
        if (std::getenv("DOTWICK_STOP_HALF") && fstat(fd, &st) == 0)
            (void)!ftruncate(fd, st.st_size / 2);
        std::raise(SIGSTOP);
    }
    return real_fsync(fd);
}
