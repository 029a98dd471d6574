// Waiting for a descriptor with a bound: the board's one poll loop, shared
// by the connections' reads and writes and the replay worker's output.
#pragma once

#include <poll.h>

#include <cerrno>
#include <chrono>

// Waits until fd is ready for events (POLLIN, POLLOUT) or until passes;
// true when it is ready. A signal's interruption is waited through.
inline bool ready_until(int fd, short events, std::chrono::steady_clock::time_point until)
{
    using namespace std::chrono;
    for (;;) {
        const auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p = {fd, events, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}
