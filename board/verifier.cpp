// The verifier: spawns the worker, bounds it with prlimit before it is
// given anything to read, feeds it the demo and reads its lines.
#include "board/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "board/limits.h"
#include "board/ready.h"

extern char **environ;

namespace {

std::string worker_path;

// The replays running now, and their bound.
std::mutex running_lock;
std::condition_variable running_changed;
std::int32_t running = 0;

// A turn among the replays that may run at once, for one scope.
struct ReplayTurn {
    ReplayTurn()
    {
        std::unique_lock<std::mutex> hold(running_lock);
        running_changed.wait(hold, [] { return running < limit(LIMIT_REPLAYS_AT_ONCE); });
        ++running;
    }
    ~ReplayTurn()
    {
        std::lock_guard<std::mutex> hold(running_lock);
        --running;
        running_changed.notify_one();
    }
};

// A running worker: its process and the two ends the board holds.
struct Worker {
    pid_t pid;
    int to;    // its standard input
    int from;  // its standard output and error
};

// Starts the worker with args, bounded before it reads a byte (unless
// trusted: the board's own maps); false when it cannot be started.
bool start_worker(const char *const *args, bool trusted, Worker *worker)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // no connection of the server's
    const int failed = posix_spawn(&worker->pid, args[0], &actions, nullptr, const_cast<char *const *>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (failed) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    const rlim_t cpu = static_cast<rlim_t>(limit(LIMIT_REPLAY_CPU_SECONDS));
    const rlimit cpu_bound = {cpu, cpu + 1};
    // A sanitizer's shadow memory takes terabytes of address space: its
    // builds' tests set the bound to 0, none.
    const rlim_t memory = static_cast<rlim_t>(limit(LIMIT_REPLAY_MEMORY_BYTES));
    const rlimit memory_bound = {memory, memory};
    if (!trusted && (prlimit(worker->pid, RLIMIT_CPU, &cpu_bound, nullptr) != 0 ||
                     (memory > 0 && prlimit(worker->pid, RLIMIT_AS, &memory_bound, nullptr) != 0))) {
        kill(worker->pid, SIGKILL);
        waitpid(worker->pid, nullptr, 0);
        close(in[1]);
        close(out[0]);
        return false;
    }
    worker->to = in[1];
    worker->from = out[0];
    return true;
}

// Writes size bytes to fd; false when the reader went away first.
bool write_all(int fd, const unsigned char *bytes, std::int32_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, bytes, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::int32_t>(n);
    }
    return true;
}

// The wall-clock bound of a trusted run of the worker (the board's own maps read).
constexpr std::int64_t TRUSTED_WALL_SECONDS = 60;

// Reads fd to its end into *text, for at most seconds; false when the
// bound ran out first. At most a mebibyte is kept.
bool read_until_end(int fd, std::int64_t seconds, std::string *text)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    char piece[4096];
    for (;;) {
        if (!ready_until(fd, POLLIN, deadline))
            return false;
        const ssize_t n = read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        if (text->size() < (1u << 20))
            text->append(piece, static_cast<std::size_t>(n));
    }
}

// Runs the worker with args on input; *output gets what it printed. The
// return says how it ended, as a reason ("" when it ended by itself with
// status 0).
std::string run_worker(const char *const *args, bool trusted, const unsigned char *input, std::int32_t size,
                       std::string *output)
{
    Worker worker;
    if (!start_worker(args, trusted, &worker))
        return "the replay could not be started";
    write_all(worker.to, input, size);
    close(worker.to);
    const bool in_time =
        read_until_end(worker.from, trusted ? TRUSTED_WALL_SECONDS : limit(LIMIT_REPLAY_WALL_SECONDS), output);
    close(worker.from);
    if (!in_time)
        kill(worker.pid, SIGKILL);
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!in_time || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)))
        return "the replay ran out of time";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 41)
        return "the replay ran out of memory";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the replay failed";
    return "";
}

// The first line of text that starts with prefix, without its newline.
std::string line_starting(const std::string &text, const char *prefix)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(at, std::strlen(prefix), prefix) == 0)
            return text.substr(at, end - at);
        at = end + 1;
    }
    return "";
}

// Fills replay from the worker's outcome line and the player's lines.
void read_outcome(const std::string &output, Replay *replay)
{
    const std::string outcome = line_starting(output, "outcome ");
    // The player's own line: "Demo game.dwd: ..." but the timing line.
    std::string said = line_starting(output, "Demo ");
    if (said.find(" frames in ") != std::string::npos)
        said.clear();
    int status = 0, frames = 0, score = 0, level = 0, over = 0, format = 0, seeded = 0, seed = 0, pace = 0;
    int closed = 0, changes = 0;
    char set[2] = {};
    if (std::sscanf(outcome.c_str(), "outcome %d %d %d %d %d %1[-01] %d %d %d %d %d %d", &status, &frames, &score,
                    &level, &over, set, &format, &seeded, &seed, &pace, &closed, &changes) != 12) {
        replay->reason = !said.empty() ? said : "the replay failed";
        return;
    }
    *replay = Replay{1, status == 0, over != 0, frames, score, level, format, seeded, seed, pace, closed, changes,
                     set[0] == '1', said};
}

}  // namespace

void set_replay_worker(const std::string &path) { worker_path = path; }

void replay_game(const unsigned char *bytes, std::int32_t size, const std::string &link, Replay *replay)
{
    *replay = Replay{};
    ReplayTurn turn;
    const char *args[] = {worker_path.c_str(), "--set", link.c_str(), nullptr};
    std::string output;
    const std::string failure = run_worker(args, false, bytes, size, &output);
    if (!failure.empty()) {
        replay->reason = failure;
        return;
    }
    read_outcome(output, replay);
}

std::string folder_set_link(const std::string &dir)
{
    const char *args[] = {worker_path.c_str(), "--set-of", dir.c_str(), nullptr};
    std::string output;
    if (!run_worker(args, true, nullptr, 0, &output).empty() || output.compare(0, 5, "maze=") != 0 ||
        output.find('\n') == std::string::npos)
        return "";
    return output.substr(0, output.find('\n'));
}
