#pragma once
// Whole-text file access for the data folder.
//
// A write never leaves a half-written file: the text goes to a temporary file
// in the same folder, is flushed to disk, and only then renamed over the old
// file. A crash, a full disk or a refused permission therefore leaves either
// the old file or the new one, never a torn mix. A failed write leaves the old
// file as it was and logs one warning for that failure.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/LogSink.h"

namespace engine {

class Files {
public:
    explicit Files(LogSink log = StderrLogSink());

    // True for anything but a directory at that path (an empty file included).
    bool Exists(const std::string& path) const;
    // The whole content; none when the file is missing or cannot be read.
    // A missing file is not logged (callers test Exists first); a failed read is.
    std::optional<std::string> ReadAllText(const std::string& path) const;
    // Creates or replaces the file. False (and one warning) when it failed.
    bool WriteAllText(const std::string& path, std::string_view text);
    // True when the file is gone afterwards, whether or not it was there.
    bool Delete(const std::string& path);

    // Runs after the temporary file is complete on disk and before the rename.
    // Tests use it to stand in for a crash at the worst moment.
    void SetBeforeRenameHook(std::function<void(const std::string& tempPath)> hook);

private:
    void Warn(std::string_view what, const std::string& path, int err) const;

    LogSink log_;
    std::function<void(const std::string&)> beforeRename_;
};

}  // namespace engine
