/*
 * Passes debug lines to one process-wide sink under a mutex that swapping the sink also takes, so
 * a swap waits for a line in progress.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {
namespace {

void StderrSink(LogLevel level, std::string_view text) {
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Warning ? "warning: " : "", static_cast<int>(text.size()),
                 text.data());
}

struct SinkHolder {
    std::mutex mutex;
    Debug::Sink sink = StderrSink;
};

SinkHolder& Holder() {
    static SinkHolder holder;
    return holder;
}

void Write(LogLevel level, std::string_view text) {
    auto& h = Holder();
    std::lock_guard lock(h.mutex);
    // The lock is held during the call, so a sink must not log or swap sinks itself; an empty sink
    // drops the line.
    if (h.sink) h.sink(level, text);
}

}  // namespace

void Debug::Log(std::string_view text) { Write(LogLevel::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }

Debug::Sink Debug::SetSink(Sink sink) {
    auto& h = Holder();
    std::lock_guard lock(h.mutex);
    return std::exchange(h.sink, std::move(sink));
}

}  // namespace engine
