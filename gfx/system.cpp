// The desktop layer's part in the process: quit requests from outside the
// game (the window's close button, SIGINT, SIGTERM, SIGHUP), the crash
// signals, the notices, the pacing sleep and the fatal end.
//
// A quit asked for from outside only raises a flag; read_action then reports
// the quit action, so the game ends through its own shutdown. SIGQUIT and
// the crash signals end the process at once, by the signal, as they would
// without the library.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "gfx/layer.h"
#include "gfx/platform.h"
#include "gfx/sleep_slice.h"
#include "gfx/system.h"

std::atomic<int> quit_asked{0};

namespace {

std::atomic<int> quit_signal{0};  // the signal that asked, 0 for none
static_assert(std::atomic<int>::is_always_lock_free, "the flags are set from signal handlers");

void on_close_button() { quit_asked = 1; }

// The library's handler for SIGQUIT and the crash signals shuts it down and
// returns into the game, which then draws into the freed screen and faults
// again. Their default actions end the process by the signal, with a core
// where the system keeps one; the X server cleans up after the connection.
void default_fatal_signals()
{
    // clang-format off
    static constexpr int SIGNALS[] = {
        SIGABRT, SIGFPE, SIGILL, SIGSEGV,
#ifdef SIGQUIT
        SIGQUIT,
#endif
#ifdef SIGBUS
        SIGBUS,
#endif
    };
    // clang-format on
    for (int sig : SIGNALS)
        std::signal(sig, SIG_DFL);
}

// Output to a reader that went away (a closed pipe) is lost output, as it is
// to a full disk: without this, the next flush would end the game by SIGPIPE.
void ignore_lost_readers()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace

void on_quit_signal(int sig)
{
    quit_signal = sig;
    quit_asked = 1;
}

void prepare_process()
{
    fill_standard_descriptors();
    ignore_lost_readers();
}

// Installed after allegro_init, which puts its own handlers in their place.
void take_quit_requests()
{
    catch_quit_signals();
    default_fatal_signals();
    set_close_button_callback(on_close_button);
}

const char *program_name() { return BUILD_VARIANT.window_class; }

void show_notice(const char *text, int is_error)
{
    std::fputs(text, is_error ? stderr : stdout);
    show_notice_box(text, is_error);
}

void gfx_reraise_signal()
{
    const int sig = quit_signal;
    if (sig == 0)
        return;
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void gfx_delay(int ms)
{
    std::fflush(stdout);
    for (;;) {
        const int slice = ms < SLEEP_SLICE_MS ? ms : SLEEP_SLICE_MS;
        rest(static_cast<unsigned>(slice));
        ms -= slice;
        if (ms <= 0 || quit_asked)
            return;
    }
}

void fatal(const char *message)
{
    std::printf("\nError - %s\n", message);
    std::fprintf(stderr, "%s\n", message);
    show_fatal_box(message);
    std::exit(1);
}
