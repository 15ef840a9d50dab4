#pragma once
// Where the file, preference and settings code sends its log lines. The
// engine's Debug log hooks in here; until then and in tools, lines go to
// stderr. Two levels only, like the game's own log: a line or a warning.
#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Log, Warning };

using LogSink = std::function<void(LogLevel, std::string_view)>;

// "warning: <line>" or "<line>" on stderr, one line each.
LogSink StderrLogSink();
// Swallows everything; for tools that report errors their own way.
LogSink SilentLogSink();

}  // namespace engine
