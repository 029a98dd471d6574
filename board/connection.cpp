// The board's connections: a socket stream whose reads wait no longer than
// the connection's current deadline, which moves from the headers' bound
// to the body's once the library has read the headers; and a count of the
// connections each address holds, so that one address cannot take every
// thread.
#include "board/connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "board/limits.h"
#include "board/ready.h"

namespace {

using Clock = std::chrono::steady_clock;

// The socket of one connection, read and written within its deadlines.
class DeadlineStream : public httplib::Stream {
public:
    explicit DeadlineStream(socket_t sock)
        : sock_(sock), deadline_(Clock::now() + std::chrono::seconds(limit(LIMIT_HEADER_SECONDS)))
    {
    }

    // The headers are in: the body's bound starts now.
    void start_body() { deadline_ = Clock::now() + std::chrono::seconds(limit(LIMIT_BODY_SECONDS)); }

    bool is_readable() const override { return wait(POLLIN, true); }
    bool is_writable() const override { return wait(POLLOUT, false); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (!wait(POLLIN, true))
            return -1;
        ssize_t n;
        do
            n = recv(sock_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!wait(POLLOUT, false))
            return -1;
        ssize_t n;
        do
            n = send(sock_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(false, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(true, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    // Waits for the socket to be ready for events, within the idle bound
    // and, for reads, the deadline.
    bool wait(short events, bool reading) const
    {
        Clock::time_point until = Clock::now() + std::chrono::seconds(limit(LIMIT_IDLE_SECONDS));
        if (reading && deadline_ < until)
            until = deadline_;
        return ready_until(sock_, events, until);
    }

    void address(bool local, std::string &ip, int &port) const
    {
        sockaddr_storage addr = {};
        socklen_t size = sizeof addr;
        const int got = local ? getsockname(sock_, reinterpret_cast<sockaddr *>(&addr), &size)
                              : getpeername(sock_, reinterpret_cast<sockaddr *>(&addr), &size);
        char text[INET6_ADDRSTRLEN] = {};
        port = 0;
        if (got == 0 && addr.ss_family == AF_INET) {
            const sockaddr_in *in = reinterpret_cast<const sockaddr_in *>(&addr);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (got == 0 && addr.ss_family == AF_INET6) {
            const sockaddr_in6 *in = reinterpret_cast<const sockaddr_in6 *>(&addr);
            inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }

    socket_t sock_;
    Clock::time_point deadline_;
};

// The connections being served, by address.
std::mutex serving_lock;
std::map<std::string, std::int64_t> serving;

// Counts a connection from address in; false (and not counted) when that
// address already has its share of the threads.
bool take_connection(const std::string &address)
{
    std::lock_guard<std::mutex> hold(serving_lock);
    std::int64_t &count = serving[address];
    if (count >= limit(LIMIT_ADDRESS_CONNECTIONS))
        return false;
    ++count;
    return true;
}

void give_back_connection(const std::string &address)
{
    std::lock_guard<std::mutex> hold(serving_lock);
    if (--serving[address] <= 0)
        serving.erase(address);
}

}  // namespace

bool DeadlineServer::process_and_close_socket(socket_t sock)
{
    DeadlineStream stream(sock);
    std::string address;
    int port = 0;
    stream.get_remote_ip_and_port(address, port);
    bool served = false;
    if (take_connection(address)) {
        bool closed = false;
        served = process_request(stream, true, closed, [&stream](httplib::Request &) { stream.start_body(); });
        give_back_connection(address);
    } else {
        static const char BUSY[] = "HTTP/1.1 429 Too Many Requests\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        stream.write(BUSY, sizeof BUSY - 1);
        // What the client sent so far is taken, so that closing sends no reset
        // before the answer is read; nothing more is waited for.
        char taken[4096];
        for (int i = 0; i < 16 && recv(sock, taken, sizeof taken, MSG_DONTWAIT) > 0; ++i) {
        }
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return served;
}
