#pragma once
// What the input script and the UI script read alike: their lines, numbered
// from 1 for the error messages, and the blanks around their words.
#include <string>
#include <string_view>

namespace runner {

// `s` without the spaces, tabs and carriage returns at either end.
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Calls `each(line, where)` for each line of `text` (without its '\n'), where
// `where` opens that line's error message ("input script line 3: "). Stops at
// the first line whose call returns an error, and returns that error; empty
// when every line was read.
template <class Each>
std::string ForEachScriptLine(std::string_view text, std::string_view script, Each&& each) {
    int lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        const std::string where = std::string(script) + " line " + std::to_string(lineNo) + ": ";
        if (std::string error = each(line, where); !error.empty()) return error;
    }
    return {};
}

}  // namespace runner
