// A test-only library, preloaded into a program, that stands in for a
// gamepad at /dev/input/js0. Opening that path opens the FIFO named by
// DOTWICK_FAKE_PAD instead, so the kernel's joystick events (struct
// js_event, 8 bytes each) that the test writes into it reach the program as
// if from the device; the joystick driver's ioctls on it are answered here,
// for the layout DOTWICK_FAKE_PAD_LAYOUT names:
//
//   xinput       8 axes (X, Y, Z, RX, RY, RZ, HAT0X, HAT0Y) and 11 buttons
//                (A, B, X, Y, TL, TR, SELECT, START, MODE, THUMBL, THUMBR):
//                Back is button 6, Start 7, the d-pad axes 6 and 7
//   playstation  the same axes, 13 buttons (SOUTH, EAST, NORTH, WEST, TL,
//                TR, TL2, TR2, SELECT, START, MODE, THUMBL, THUMBR): Select
//                is button 8, Start 9
//
// DOTWICK_FAKE_PAD_BUTTONS=N (up to 255) makes the pad report N buttons,
// the layout's first and then buttons of no known kind, as a pad with more
// buttons than the layout names does.
//
// Removing the FIFO unplugs the pad: from then on reads of it fail with
// ENODEV and poll reports it hung up, as the kernel does for a device gone.
// Without DOTWICK_FAKE_PAD every call goes through unchanged.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char *DEVICE = "/dev/input/js0";
constexpr const char *NAME = "Dotwick test pad";

const unsigned char AXES[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};
// clang-format off
const unsigned short XINPUT_BUTTONS[] = {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST,
                                         BTN_TL,    BTN_TR,   BTN_SELECT, BTN_START,
                                         BTN_MODE,  BTN_THUMBL, BTN_THUMBR};
const unsigned short PLAYSTATION_BUTTONS[] = {BTN_SOUTH, BTN_EAST, BTN_NORTH,  BTN_WEST,  BTN_TL,
                                              BTN_TR,    BTN_TL2,  BTN_TR2,    BTN_SELECT, BTN_START,
                                              BTN_MODE,  BTN_THUMBL, BTN_THUMBR};
// clang-format on

struct Layout {
    const unsigned short *buttons;
    unsigned char named;  // buttons of the layout's map
    unsigned char count;  // buttons the pad reports
};

// The layout's buttons, or the count DOTWICK_FAKE_PAD_BUTTONS gives.
unsigned char button_count(unsigned char named)
{
    const char *count = std::getenv("DOTWICK_FAKE_PAD_BUTTONS");
    if (!count)
        return named;
    const long n = std::strtol(count, nullptr, 10);
    return static_cast<unsigned char>(n < 0 ? 0 : (n > 255 ? 255 : n));
}

Layout layout()
{
    const char *name = std::getenv("DOTWICK_FAKE_PAD_LAYOUT");
    if (name && std::strcmp(name, "playstation") == 0) {
        const unsigned char named = sizeof PLAYSTATION_BUTTONS / sizeof PLAYSTATION_BUTTONS[0];
        return {PLAYSTATION_BUTTONS, named, button_count(named)};
    }
    const unsigned char named = sizeof XINPUT_BUTTONS / sizeof XINPUT_BUTTONS[0];
    return {XINPUT_BUTTONS, named, button_count(named)};
}

// The descriptors that stand for the device (the library's and the game's own).
constexpr int MAX_OPEN = 8;
int pad_fds[MAX_OPEN] = {-1, -1, -1, -1, -1, -1, -1, -1};

bool is_pad(int fd)
{
    for (int open_fd : pad_fds)
        if (fd >= 0 && open_fd == fd)
            return true;
    return false;
}

void remember(int fd)
{
    for (int &slot : pad_fds)
        if (slot < 0) {
            slot = fd;
            return;
        }
}

void forget(int fd)
{
    for (int &slot : pad_fds)
        if (slot == fd)
            slot = -1;
}

// The FIFO, or null when no fake pad is asked for.
const char *fifo() { return std::getenv("DOTWICK_FAKE_PAD"); }

bool unplugged() { return access(fifo(), F_OK) != 0; }

template <typename Fn>
Fn next_fn(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char *, int, ...);

// Opens the FIFO for the device path, the file itself otherwise.
int open_as(OpenFn real, const char *path, int flags, mode_t mode)
{
    if (fifo() && std::strcmp(path, DEVICE) == 0) {
        const int fd = real(fifo(), flags & ~O_CREAT);
        if (fd >= 0)
            remember(fd);
        return fd;
    }
    return real(path, flags, mode);
}

mode_t mode_arg(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// Answers one of the joystick driver's ioctls for the fake device.
int answer(unsigned long request, void *arg)
{
    const Layout pad = layout();
    const unsigned size = _IOC_SIZE(request);
    switch (_IOC_NR(request)) {
    case _IOC_NR(JSIOCGVERSION):
        *static_cast<__u32 *>(arg) = JS_VERSION;
        return 0;
    case _IOC_NR(JSIOCGAXES):
        *static_cast<__u8 *>(arg) = sizeof AXES;
        return 0;
    case _IOC_NR(JSIOCGBUTTONS):
        *static_cast<__u8 *>(arg) = pad.count;
        return 0;
    case _IOC_NR(JSIOCGNAME(0)): {
        const unsigned n = std::strlen(NAME) + 1 < size ? std::strlen(NAME) + 1 : size;
        std::memcpy(arg, NAME, n);
        return static_cast<int>(n);
    }
    case _IOC_NR(JSIOCGAXMAP):
        std::memset(arg, 0, size);
        std::memcpy(arg, AXES, sizeof AXES < size ? sizeof AXES : size);
        return 0;
    case _IOC_NR(JSIOCGBTNMAP): {
        std::memset(arg, 0, size);
        const unsigned named = pad.named < pad.count ? pad.named : pad.count;
        const unsigned bytes = named * sizeof pad.buttons[0];
        std::memcpy(arg, pad.buttons, bytes < size ? bytes : size);
        return 0;
    }
    default:
        errno = EINVAL;
        return -1;
    }
}

}  // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_arg(flags, args);
    va_end(args);
    return open_as(next_fn<OpenFn>("open"), path, flags, mode);
}

extern "C" int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_arg(flags, args);
    va_end(args);
    return open_as(next_fn<OpenFn>("open64"), path, flags, mode);
}

extern "C" int __open_2(const char *path, int flags)
{
    return open_as(next_fn<OpenFn>("open"), path, flags, 0);
}

extern "C" int __open64_2(const char *path, int flags)
{
    return open_as(next_fn<OpenFn>("open64"), path, flags, 0);
}

extern "C" int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (is_pad(fd) && _IOC_TYPE(request) == 'j')
        return unplugged() ? (errno = ENODEV, -1) : answer(request, arg);
    static const auto real = next_fn<int (*)(int, unsigned long, void *)>("ioctl");
    return real(fd, request, arg);
}

extern "C" ssize_t read(int fd, void *buf, size_t count)
{
    if (is_pad(fd) && unplugged()) {
        errno = ENODEV;
        return -1;
    }
    static const auto real = next_fn<ssize_t (*)(int, void *, size_t)>("read");
    return real(fd, buf, count);
}

extern "C" int poll(struct pollfd *fds, nfds_t n, int timeout)
{
    static const auto real = next_fn<int (*)(struct pollfd *, nfds_t, int)>("poll");
    const int ready = real(fds, n, timeout);
    if (ready < 0)
        return ready;
    int count = ready;
    for (nfds_t i = 0; i < n; ++i)
        if (is_pad(fds[i].fd) && unplugged()) {
            if (fds[i].revents == 0)
                ++count;
            fds[i].revents |= POLLHUP | POLLERR;
        }
    return count;
}

extern "C" int close(int fd)
{
    forget(fd);
    static const auto real = next_fn<int (*)(int)>("close");
    return real(fd);
}
