#pragma once
// Opens a web page in the desktop's browser.
//
// Only an http or https address is ever handed on: anything else (a file:
// path, a "javascript:" address, text with spaces or control characters) is
// refused and logged, so a damaged or hostile settings file cannot make the
// game start an arbitrary handler. The browser is started through
// `xdg-open` with the address as its single argument, never through a shell.
//
// The launcher is the seam for tests: they pass one that records the
// address instead of starting anything.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/LogSink.h"

namespace engine {

class WebPage {
public:
    // Starts something that shows the page; true when it was started.
    using Launcher = std::function<bool(const std::string& address)>;

    // The longest address we hand on; real page addresses are far shorter.
    static constexpr size_t kMaxAddressLength = 2048;

    explicit WebPage(Launcher launcher = XdgOpenLauncher(), LogSink log = StderrLogSink());

    // True when the page was handed to the launcher and it started.
    bool Open(std::string_view address) const;

    // "http://" or "https://" (either case), a host, and only printable
    // ASCII without spaces, within kMaxAddressLength.
    static bool IsWebAddress(std::string_view address);

    // Runs `xdg-open <address>` in a detached child process and does not wait
    // for the browser; the child is reaped at once.
    static Launcher XdgOpenLauncher();

private:
    Launcher launcher_;
    LogSink log_;
};

}  // namespace engine
