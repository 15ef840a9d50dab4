#pragma once
// The game's debug log: plain lines and warnings, nothing more. Secrets never go here.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/LogSink.h"

namespace engine {

class Debug {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);

    // Replaces where lines go (stderr by default); returns the previous sink.
    // Tests capture lines with this; the front end may add a console.
    static Sink SetSink(Sink sink);
};

// A LogSink that writes into the Debug log, for the file and settings layers.
inline LogSink DebugLogSink() {
    return [](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning)
            Debug::LogWarning(text);
        else
            Debug::Log(text);
    };
}

}  // namespace engine
