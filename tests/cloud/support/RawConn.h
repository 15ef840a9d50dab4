#pragma once
// A bare TCP client on loopback, for requests no well-behaved HTTP library
// would send, and for requests from a chosen source address (any of 127/8),
// which is how tests play clients on different machines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TestServer.h"

namespace cloudtest {

using Clock = std::chrono::steady_clock;

class RawConn {
public:
    RawConn(int port, const char* source = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawConn() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConn(const RawConn&) = delete;
    RawConn& operator=(const RawConn&) = delete;

    bool connected() const { return connected_; }

    bool Send(const std::string& text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }

    // Bytes until `until` appears, the peer closes, or the time runs out.
    std::string ReadUntil(const std::string& until, int timeoutMs) {
        auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pending_.find(until) == std::string::npos && !closed_) {
            if (!Fill(end)) break;
        }
        auto at = pending_.find(until);
        size_t n = at == std::string::npos ? pending_.size() : at + until.size();
        std::string out = pending_.substr(0, n);
        pending_.erase(0, n);
        return out;
    }

    // One whole answer's status (0 when none came); `body` gets its body.
    int ReadAnswer(int timeoutMs, std::string* body = nullptr) {
        auto head = ReadUntil("\r\n\r\n", timeoutMs);
        if (head.size() < 12 || head.rfind("HTTP/1.", 0) != 0) return 0;
        int status = std::stoi(head.substr(9, 3));
        size_t length = 0;
        for (const char* name : {"Content-Length: ", "content-length: "})
            if (auto at = head.find(name); at != std::string::npos) length = std::stoul(head.substr(at + 16));
        auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pending_.size() < length && !closed_)
            if (!Fill(end)) break;
        if (body) *body = pending_.substr(0, length);
        pending_.erase(0, std::min(length, pending_.size()));
        return status;
    }

    // True when the server closes the connection within the time.
    bool ClosedWithin(int timeoutMs) {
        auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!closed_)
            if (!Fill(end)) break;
        return closed_;
    }

private:
    bool Fill(Clock::time_point end) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buf[4096];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(buf, static_cast<size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string pending_;
};

// One POST of `body` from `source`, on a connection of its own; `headers`
// are further header lines, each ending in CRLF.
inline Answer PostFrom(int port, const char* source, const std::string& target, const nlohmann::json& body,
                       const std::string& token = "", const std::string& headers = "") {
    RawConn c(port, source);
    const std::string text = body.dump();
    std::string req = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!token.empty()) req += "Authorization: Bearer " + token + "\r\n";
    req += headers;
    req += "Content-Length: " + std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
    Answer a;
    if (!c.connected() || !c.Send(req)) return a;
    a.status = c.ReadAnswer(5000, &a.raw);
    a.body = nlohmann::json::parse(a.raw, nullptr, false);
    return a;
}

}  // namespace cloudtest
