#pragma once
// Whole-text file access for the data folder.
//
// A write never leaves a half-written file: the text goes to a temporary file
// in the same folder, is flushed to disk, and only then renamed over the old
// file. A crash, a full disk or a refused permission therefore leaves either
// the old file or the new one, never a torn mix. A failed write leaves the old
// file as it was and logs one warning for that failure.
#include <chrono>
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

    // A write that was cut off (a crash, a kill, power lost) leaves its
    // temporary file behind, named `<file>.tmp-` and six letters or digits.
    // Removes those directly in `folder` whose `<file>` name `ours` accepts
    // and that were last changed at least `minAge` ago: a write in progress
    // in another running copy of the game is younger than that. Only regular
    // files are touched (no links, no folders). Returns how many went.
    int RemoveStaleTemporaries(const std::string& folder, std::chrono::seconds minAge,
                               const std::function<bool(std::string_view file)>& ours);
    // The `<file>` of a temporary file's name, or none for any other name.
    static std::optional<std::string_view> TemporaryTarget(std::string_view name);
    static constexpr std::string_view kTemporaryMark = ".tmp-";

    // Runs after the temporary file is complete on disk and before the rename.
    // Tests use it to stand in for a crash at the worst moment.
    void SetBeforeRenameHook(std::function<void(const std::string& tempPath)> hook);

private:
    void Warn(std::string_view what, const std::string& path, int err) const;

    LogSink log_;
    std::function<void(const std::string&)> beforeRename_;
};

}  // namespace engine
