// The board's connections: the HTTP library's server, but every connection
// held to deadlines of its own (the headers within one bound from the
// connection's start, the body within another from the headers' end, any
// one read or write within a third), so that a slow client cannot hold a
// thread; and no more than so many connections of one address served at
// once. One request a connection.
#pragma once

#include <httplib.h>

// The library's server with the deadlines above. Deriving is the library's
// way in: its connection loop is a virtual function of its Server.
class DeadlineServer : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override;
};
