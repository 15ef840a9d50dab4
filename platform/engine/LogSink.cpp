/*
 * Builds two stateless sinks, one of which assembles prefix, text and newline first so that a line
 * reaches stderr in a single fwrite.
 */
#include "platform/engine/LogSink.h"

#include <cstdio>
#include <string>

namespace engine {

LogSink StderrLogSink() {
    return [](LogLevel level, std::string_view line) {
        std::string text = level == LogLevel::Warning ? "warning: " : "";
        text.append(line);
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), stderr);
    };
}

LogSink SilentLogSink() {
    return [](LogLevel, std::string_view) {};
}

}  // namespace engine
