#pragma once
// The desktop game's end of a provider sign-in: the system browser is sent to
// the provider, and the provider sends it back to http://127.0.0.1:PORT/callback
// on a port of our own picked at random. This waits for that one request
// (others, like a browser's icon request, get a 404), answers the browser a
// short page, and hands back the query's parameters.
#include <atomic>
#include <map>
#include <string>

namespace services {

class LoopbackRedirect {
public:
    LoopbackRedirect() = default;
    ~LoopbackRedirect();
    LoopbackRedirect(const LoopbackRedirect&) = delete;
    LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

    // Listens on 127.0.0.1 at a free port; the reason when it cannot.
    bool Open(std::string& error);
    std::string RedirectUri() const;

    struct Outcome {
        enum class Kind { Arrived, Cancelled, TimedOut, Failed } kind = Kind::Failed;
        std::map<std::string, std::string> params;
    };
    // Until the callback arrives, `cancel` is set or `timeoutMs` has passed.
    Outcome Wait(const std::atomic<bool>& cancel, int timeoutMs);

private:
    int fd_ = -1;
    int port_ = 0;
};

// The name/value pairs of a query string, unescaped (a repeated name keeps its first value).
std::map<std::string, std::string> ParseQuery(const std::string& query);

// Shows `url` in the system browser: the program named by the environment's
// PILLFALL_OPEN_URL_WITH (a test's stand-in for a browser) or xdg-open, with
// the address as its one argument and no shell in between.
bool OpenInBrowser(const std::string& url, std::string& error);

}  // namespace services
