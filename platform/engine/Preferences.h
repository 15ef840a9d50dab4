#pragma once
// The key/value preference store: a small JSON object in the data folder.
//
// Every change is written through to disk at once, the safe way (see Files),
// so a crash never loses a volume or a launch count. Save() writes even when
// nothing changed; the settings screens ask for that when they close.
//
// A store file that cannot be read or parsed counts as empty: the game starts
// from the defaults and the log says so once. The damaged file is replaced on
// the next write.
//
// Values are typed. Reading a key with another type's getter gives the
// default, as if the key were absent.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/Files.h"
#include "platform/engine/LogSink.h"

namespace engine {

class Preferences {
public:
    static constexpr std::string_view kFileName = "/Preferences.json";

    // Loads the store from `path` now; the file need not exist.
    Preferences(Files& files, std::string path, LogSink log = StderrLogSink());

    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    void SetFloat(const std::string& key, float value);
    int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
    void SetInt(const std::string& key, int32_t value);
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);

    // Writes the whole store to disk now. False when the write failed.
    bool Save();

    const std::string& path() const { return path_; }

private:
    using Value = std::variant<float, int32_t, std::string>;

    void Load();
    void Put(const std::string& key, Value value);
    std::string ToJson() const;

    Files& files_;
    std::string path_;
    LogSink log_;
    std::map<std::string, Value> values_;
};

}  // namespace engine
