#pragma once
// A ping that needs no privileges, polled once per frame. On the desktop it is
// a TCP connection attempt to the address (client/TcpPing.cpp): the host
// answering at all (a completed connection or a refusal) counts as the ping
// coming back; no answer, an unreachable network or an address that is not an
// IP literal never finishes. In the browser it is a request to the page's own
// server (client/FetchPing.cpp), and the address has no meaning there.
//
// The address is an IPv4 or IPv6 literal, optionally with a port
// ("10.0.0.1:53", "[::1]:80"); 443 without one. No name lookup is made.
#include <memory>
#include <string>

namespace services {

class Ping {
public:
    virtual ~Ping() = default;
    // True once the host has answered. Never blocks.
    virtual bool isDone() = 0;
};

std::unique_ptr<Ping> StartPing(const std::string& address);

}  // namespace services
