#pragma once
// The game's end of an online match's socket: a WebSocket to the service,
// run on a thread of its own, so the game's frame only looks in now and then
// (Take) and queues what it sends. Text messages only; the protocol on top is
// wire/Versus*.
#include <memory>
#include <string>
#include <vector>

namespace services {

class MatchSocket {
public:
    virtual ~MatchSocket() = default;
    // ws://HOST:PORT/PATH (an http:// address is taken to mean the same
    // server's ws://). Connects in the background; nullptr with `error` for an
    // address it cannot use.
    static std::unique_ptr<MatchSocket> Open(const std::string& url, std::string& error);

    virtual void Send(std::string text) = 0;
    // What has come in since the last call, oldest first.
    virtual std::vector<std::string> Take() = 0;
    // Connected and not closed yet.
    virtual bool open() const = 0;
    // Closed (by either end, or never connected): why, in words; "" while open or connecting.
    virtual std::string closed() const = 0;
    virtual void Close() = 0;
};

}  // namespace services
