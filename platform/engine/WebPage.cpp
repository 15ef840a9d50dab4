#include "platform/engine/WebPage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Forks twice so the browser's process belongs to init and never lingers as
// our zombie, whether xdg-open returns at once or waits for the browser.
// A close-on-exec pipe tells whether the exec itself worked (no xdg-open on
// this desktop is a failure, not a silent success). Between fork and exec
// only async-signal-safe calls run: the argument vector is built first.
bool SpawnDetached(const std::string& address) {
    std::string program = "xdg-open";
    std::string arg = address;
    char* argv[] = {program.data(), arg.data(), nullptr};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        ::close(fds[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execvp(argv[0], argv);
            const int err = errno;
            [[maybe_unused]] const ssize_t n = ::write(fds[1], &err, sizeof err);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) break;
    }
    int execError = 0;
    ssize_t got = 0;
    do {
        got = ::read(fds[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace

WebPage::WebPage(Launcher launcher, LogSink log) : launcher_(std::move(launcher)), log_(std::move(log)) {}

bool WebPage::IsWebAddress(std::string_view address) {
    if (address.size() > kMaxAddressLength) return false;
    size_t schemeLength = 0;
    if (StartsWithNoCase(address, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(address, "http://"))
        schemeLength = 7;
    else
        return false;
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
    }
    // A host must follow the scheme: "https:///x" or "https://" alone names no page.
    const std::string_view rest = address.substr(schemeLength);
    return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

bool WebPage::Open(std::string_view address) const {
    // The address itself stays out of the log: it came from outside and may
    // hold anything; its length is enough to find the bad setting.
    if (!IsWebAddress(address)) {
        if (log_)
            log_(LogLevel::Warning, "web page: refused to open an address that is not http or https (" +
                                        std::to_string(address.size()) + " characters)");
        return false;
    }
    if (!launcher_ || !launcher_(std::string(address))) {
        if (log_) log_(LogLevel::Warning, "web page: the browser could not be started");
        return false;
    }
    return true;
}

WebPage::Launcher WebPage::XdgOpenLauncher() {
    return [](const std::string& address) { return SpawnDetached(address); };
}

}  // namespace engine
