/*
 * Turns one browser request on a loopback socket into a map of query parameters, and starts the
 * browser that will send it. Open has to succeed before the other methods are of use, since it
 * fills in the port RedirectUri prints and the listening socket Wait polls. Wait takes connections
 * one after another, answers each, and passes the query of the first callback through ParseQuery.
 * The browser build has the same functions, but they fail or return empty values at once.
 */
#include "platform/services/client/LoopbackRedirect.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace services {
namespace {

// Checked before each read of up to 1024 bytes, so a request can end slightly above this size.
constexpr size_t kMaxRequestBytes = 8 * 1024;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns "a%2Fb+c" into "a/b c". A percent sign without two hex digits after it is kept as it
// stands, so "100%" comes through unchanged.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::map<std::string, std::string> ParseQuery(const std::string& query) {
    std::map<std::string, std::string> out;
    // Pairs are split before they are unescaped, so an escaped separator stays inside its value:
    // "code=a%26b&state=x" gives code "a&b" and state "x". The last pair sets `at` to one past the
    // query's size, which ends the loop.
    for (size_t at = 0; at <= query.size();) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(at, end - at);
        auto eq = pair.find('=');
        // A name without "=" gets an empty value, and empty pairs, as in "a=1&&b=2", are skipped.
        if (!pair.empty()) out.emplace(Unescape(pair.substr(0, eq)), eq == std::string::npos ? "" : Unescape(pair.substr(eq + 1)));
        at = end + 1;
    }
    return out;
}

#ifdef __EMSCRIPTEN__
LoopbackRedirect::~LoopbackRedirect() = default;
bool LoopbackRedirect::Open(std::string& error) {
    error = "The browser game has no loopback port: it leaves the page for the sign-in.";
    return false;
}
std::string LoopbackRedirect::RedirectUri() const { return ""; }
// A default Outcome has the kind Failed, so a caller here never waits.
LoopbackRedirect::Outcome LoopbackRedirect::Wait(const std::atomic<bool>&, int) { return {}; }
bool OpenInBrowser(const std::string&, std::string& error) {
    error = "no system browser here";
    return false;
}
#else
LoopbackRedirect::~LoopbackRedirect() {
    if (fd_ >= 0) close(fd_);
}

bool LoopbackRedirect::Open(std::string& error) {
    // Close-on-exec keeps the listening socket out of the browser process that OpenInBrowser
    // starts. On a later failure the destructor closes it.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error = "cannot open a socket for the sign-in's return";
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;  // the system picks a free port
    socklen_t len = sizeof addr;
    // The port exists only after bind, so getsockname reads it back into `addr`.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        error = "cannot listen on 127.0.0.1 for the sign-in's return";
        return false;
    }
    port_ = ntohs(addr.sin_port);
    return true;
}

std::string LoopbackRedirect::RedirectUri() const { return "http://127.0.0.1:" + std::to_string(port_) + "/callback"; }

LoopbackRedirect::Outcome LoopbackRedirect::Wait(const std::atomic<bool>& cancel, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Outcome out;
    while (true) {
        if (cancel) {
            out.kind = Outcome::Kind::Cancelled;
            return out;
        }
        if (Clock::now() >= deadline) {
            out.kind = Outcome::Kind::TimedOut;
            return out;
        }
        // Short polls, so a Cancel is seen at once.
        pollfd p{fd_, POLLIN, 0};
        // A timeout and a poll error both go back to the top, where cancel and the deadline are
        // checked again.
        if (poll(&p, 1, 100) <= 0) continue;
        int conn = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) continue;
        std::string request;
        char buf[1024];
        // A connection that sends nothing may hold up those checks for about two seconds. Only the
        // request's first line is needed, so reading stops at the first line break.
        const auto readUntil = Clock::now() + std::chrono::seconds(2);
        while (request.find("\r\n") == std::string::npos && request.size() < kMaxRequestBytes &&
               Clock::now() < readUntil) {
            pollfd q{conn, POLLIN, 0};
            if (poll(&q, 1, 100) <= 0) continue;
            ssize_t n = recv(conn, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        // The "?" or space after the path is part of the match, so "/callbacks" gets the 404.
        const bool ours = line.rfind("GET /callback?", 0) == 0 || line.rfind("GET /callback ", 0) == 0;
        std::string page = ours ? "<!doctype html><meta charset=utf-8><title>Pillfall</title>"
                                  "<p>The sign-in has gone back to the game. You can close this page.</p>"
                                : "Not found";
        std::string answer = std::string(ours ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                             "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                             "Connection: close\r\nContent-Length: " +
                             std::to_string(page.size()) + "\r\n\r\n" + page;
        // MSG_NOSIGNAL keeps a browser that has already hung up from ending the game with SIGPIPE.
        // The result is not looked at: the sign-in counts as arrived even if the page was not
        // delivered.
        send(conn, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(conn);
        if (!ours) continue;
        const auto q = line.find('?');
        // The search starts after "GET ". In "GET /callback?code=x HTTP/1.1" the "?" is at 13 and
        // the space at 20, so the six characters "code=x" are parsed. A callback without a query
        // arrives with no parameters.
        const auto sp = line.find(' ', 4);
        out.kind = Outcome::Kind::Arrived;
        if (q != std::string::npos && q < sp) out.params = ParseQuery(line.substr(q + 1, sp - q - 1));
        return out;
    }
}

bool OpenInBrowser(const std::string& url, std::string& error) {
    const char* with = std::getenv("PILLFALL_OPEN_URL_WITH");
    std::string program = with && *with ? with : "xdg-open";
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // Success means only that the program was started; its exit status reaches nobody.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        error = "Could not open the browser for the sign-in.";
        return false;
    }
    // Reaped aside: the browser may stay open long after.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
#endif

}  // namespace services
