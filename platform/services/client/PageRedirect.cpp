/*
 * Reaches the page's address, history and session storage through small pieces of JavaScript.
 * LeavePageFor stores the pending text and navigates away; after the reload the two Take functions
 * fetch that text and the query, each removing what it read, so a second call finds nothing.
 * Outside the browser the functions do nothing or return empty values.
 */
#include "platform/services/client/PageRedirect.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <vector>
#endif

namespace services {

#ifdef __EMSCRIPTEN__
namespace {

constexpr int kMaxText = 16 * 1024;

// A JS string into our memory, cut at kMaxText bytes.
std::string Read(int which) {
    // One byte more than the limit, for the terminating zero.
    std::vector<char> buf(kMaxText + 1, '\0');
    // clang-format off
    EM_ASM({
        var s = '';
        try {
            // Session storage can throw when the browser blocks it; the catch turns that into an
            // empty string.
            if ($0 === 0) s = location.origin + location.pathname;
            else if ($0 === 1) { s = sessionStorage.getItem('pillfall-signin') || ''; sessionStorage.removeItem('pillfall-signin'); }
            else if ($0 === 2) {
                s = location.search ? location.search.substring(1) : '';
                // Changes the address without loading the page again and keeps the fragment, so a
                // later reload does not present the same query twice.
                if (s) history.replaceState(history.state, '', location.pathname + location.hash);
            }
        } catch (e) { s = ''; }
        stringToUTF8(s, $1, $2);
    }, which, buf.data(), kMaxText + 1);
    // clang-format on
    return std::string(buf.data());
}

}  // namespace

bool PageRedirectAvailable() { return true; }
std::string PageAddress() { return Read(0); }
std::string TakePendingSignIn() { return Read(1); }
std::string TakePageQuery() { return Read(2); }

// The text is stored before navigation starts. If storing fails the page leaves anyway, and on its
// return TakePendingSignIn gives an empty string.
void LeavePageFor(const std::string& url, const std::string& pending) {
    // clang-format off
    EM_ASM({
        try { sessionStorage.setItem('pillfall-signin', UTF8ToString($1)); } catch (e) {}
        location.assign(UTF8ToString($0));
    }, url.c_str(), pending.c_str());
    // clang-format on
}
#else
bool PageRedirectAvailable() { return false; }
std::string PageAddress() { return ""; }
void LeavePageFor(const std::string&, const std::string&) {}
std::string TakePendingSignIn() { return ""; }
std::string TakePageQuery() { return ""; }
#endif

}  // namespace services
