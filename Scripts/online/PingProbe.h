#pragma once
// A ping that needs no privileges: a TCP connection attempt to the address,
// polled once per frame. The host answering at all (a completed connection or
// a refusal) counts as the ping coming back; no answer, an unreachable
// network or an address that is not an IP literal never finishes.
//
// The address is an IPv4 or IPv6 literal, optionally with a port
// ("10.0.0.1:53", "[::1]:80"); 443 without one. No name lookup is made.
#include <memory>
#include <string>

class Ping {
public:
    virtual ~Ping() = default;
    // True once the host has answered. Never blocks.
    virtual bool isDone() = 0;
};

std::unique_ptr<Ping> StartTcpPing(const std::string& address);
