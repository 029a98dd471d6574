// What the desktop layer does only on POSIX systems: the standard
// descriptors kept filled, and the quit signals taken by sigaction.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "gfx/platform.h"

// So that no file the library opens (the X connection above all) takes the
// place of a closed standard stream.
void fill_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void catch_quit_signals()
{
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
