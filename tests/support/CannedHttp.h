/*
 * Runs a small server on one background thread, which waits for a connection, reads the request's
 * head, looks up its target, writes the reply and closes the connection. The constructor opens the
 * socket and learns the port before it starts the thread, so the port and address can be read as
 * soon as the object exists. After that the two threads share only the stop flag as changing
 * state; the answers and the socket stay as they were until the thread has been joined.
 */
#pragma once
// A loopback HTTP server that answers each target with a canned answer (404
// for any other), one connection at a time: enough for a client under test
// to fetch from without a whole service behind it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace testsupport {

class CannedHttp {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    explicit CannedHttp(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at zero, so the system picks a free one and getsockname reads it back.
        // Servers in tests running side by side therefore do not clash.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~CannedHttp() {
        // The order matters: the thread uses the socket until it ends, so it is told to stop and
        // joined before the socket is closed. If the setup failed, no thread was started and there
        // is nothing to join.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        close(fd_);
    }
    // The thread holds a pointer to this object, so the object must not be copied.
    CannedHttp(const CannedHttp&) = delete;
    CannedHttp& operator=(const CannedHttp&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // Wakes at least every 50 ms to look at the stop flag, so an idle server does not hold
            // up the destructor.
            if (poll(&p, 1, 50) <= 0) continue;
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[4096];
            // A request may arrive in pieces, so it reads on until the blank line that ends the
            // head. A body is not waited for.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            // Takes the text between the first two spaces: in "GET /a HTTP/1.1" the target starts
            // at 4 and is "/a". A query string is part of the target and must be in the map's key
            // too.
            const size_t start = request.find(' ') + 1;
            const std::string target = request.substr(start, request.find(' ', start) - start);
            auto it = answers_.find(target);
            const Answer a = it == answers_.end() ? Answer{404, R"({"error":{"code":1,"message":"Not found"}})"} : it->second;
            const std::string reply = "HTTP/1.1 " + std::to_string(a.status) +
                                      " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                      std::to_string(a.body.size()) + "\r\n\r\n" + a.body;
            // One write may take only part of the reply, so it goes on from where the last one
            // stopped.
            for (size_t sent = 0; sent < reply.size();) {
                const ssize_t n = write(c, reply.data() + sent, reply.size() - sent);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            close(c);
        }
    }

    std::map<std::string, Answer> answers_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testsupport
