/*
 * Helpers shared by the launch steps for errors, files, sizes and frame counts. Failures come back
 * as a false result or as an exit code that the caller can return directly.
 */
#include "app/pillfall/LaunchSupport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string_view>

#include "app/pillfall/AppFlags.h"
#include "platform/engine/TextFile.h"

namespace launch {

int Fail(const std::string& message) {
    std::fprintf(stderr, "pillfall: %s\n", message.c_str());
    return kUsageError;
}

bool ReadFile(const std::string& path, std::string& out, std::string& error) {
    engine::TextFileRead read = engine::ReadTextFile(path);
    if (!read.text) {
        error = "cannot read '" + path + "': " + read.reason;
        return false;
    }
    out = std::move(*read.text);
    return true;
}

// Replaces an existing file; binary mode keeps line ends as they are. The stream is closed before
// it is tested, because buffered text may fail to reach the disk only then.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

int PrintState(const std::string& stateOut, const std::string& state) {
    if (stateOut.empty()) {
        std::fwrite(state.data(), 1, state.size(), stdout);
    } else if (!WriteFile(stateOut, state)) {
        return Fail("cannot write '" + stateOut + "'");
    }
    return 0;
}

// Splits at the first x, so "1920x" fails on an empty side and "1920x1080x2" on the leftover "x2".
// Width may already be changed when the height is refused, so use neither after false.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const auto number = [](std::string_view s, int& out) {
        if (s.empty() || s.size() > 5) return false;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size() && out >= kMinWindowSide && out <= kMaxWindowSide;
    };
    const std::string_view all(text);
    return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

// The minimum is taken in 64 bits before the cast: 3,000,000,000 becomes 2,147,483,647 and not a
// negative number.
int WindowFrames(int64_t frames) { return static_cast<int>(std::min<int64_t>(frames, std::numeric_limits<int>::max())); }

}  // namespace launch
