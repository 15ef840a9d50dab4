// The desktop's ping (the browser has no sockets of its own: its ping is in FetchPing.cpp).
#include "platform/services/Ping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace services {
namespace {

// Used when the address names no port.
constexpr uint16_t kDefaultPort = 443;

// An address ready for connect(): the storage has room for IPv4 and IPv6, and length tells how
// much of it is used.
struct Target {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// The whole text must be a number from 1 to 65535: "443" passes, while "", "0", "70000" and "80x"
// do not.
std::optional<uint16_t> ParsePort(const std::string& text) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<Target> ParseTarget(const std::string& text) {
    std::string host = text;
    uint16_t port = kDefaultPort;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string::npos) return std::nullopt;
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':') return std::nullopt;
            auto p = ParsePort(host.substr(close + 2));
            if (!p) return std::nullopt;
            port = *p;
        }
        host = host.substr(1, close - 1);
    } else if (host.find(':') != std::string::npos && host.find(':') == host.rfind(':')) {
        // Exactly one colon means host and port. With more it is a bare IPv6 address, whose last
        // group must not be taken for a port.
        auto p = ParsePort(host.substr(host.find(':') + 1));
        if (!p) return std::nullopt;
        port = *p;
        host = host.substr(0, host.find(':'));
    }
    Target t;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        std::memcpy(&t.address, &v4, sizeof v4);
        t.length = sizeof v4;
        return t;
    }
    if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(&t.address, &v6, sizeof v6);
        t.length = sizeof v6;
        return t;
    }
    return std::nullopt;
}

// The constructor starts a non-blocking connect and isDone() looks at how it went. An open fd_
// with done_ false is still waiting, done_ true means the host answered, and fd_ at -1 with done_
// false means the ping has failed.
class TcpPing final : public Ping {
public:
    explicit TcpPing(const std::string& address) {
        auto target = ParseTarget(address);
        if (!target) return;
        fd_ = ::socket(target->address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&target->address), target->length) == 0) {
            done_ = true;
        } else if (errno == ECONNREFUSED) {
            // A refusal is a reply from the host too, so it counts as an answer.
            done_ = true;
        } else if (errno != EINPROGRESS) {
            Close();
        }
    }
    ~TcpPing() override { Close(); }
    TcpPing(const TcpPing&) = delete;
    TcpPing& operator=(const TcpPing&) = delete;

    bool isDone() override {
        // A failed ping gives false for good, so a caller waiting for true needs its own time
        // limit.
        if (done_ || fd_ < 0) return done_;
        pollfd p{fd_, POLLOUT, 0};
        // The zero timeout makes poll() look without waiting.
        if (::poll(&p, 1, 0) <= 0) return false;
        int error = 0;
        socklen_t len = sizeof error;
        // Being writable only says that the attempt is over; SO_ERROR says how it ended.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
        if (error == 0 || error == ECONNREFUSED)
            done_ = true;
        else
            Close();  // no answer will come: unreachable, timed out
        return done_;
    }

private:
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        // Makes a second call do nothing, such as the destructor's after a failed connect.
        fd_ = -1;
    }
    int fd_ = -1;
    bool done_ = false;
};

}  // namespace

std::unique_ptr<Ping> StartPing(const std::string& address) { return std::make_unique<TcpPing>(address); }

}  // namespace services
