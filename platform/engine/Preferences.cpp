/*
 * Keeps typed values in a map that is filled from a JSON file at construction and serves the
 * getters from memory. The setters go through Put, which rewrites the whole file when a value
 * changes. A value's type is not stored separately: it follows from the form of the JSON number or
 * text, so loading and ToJson must agree on it.
 */
#include "platform/engine/Preferences.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace engine {

namespace {

using Json = nlohmann::json;

// Non-finite floats have no JSON form; they never come from a slider anyway.
bool Storable(float value) { return std::isfinite(value); }

// Accepts only numbers written with a fraction or exponent: 7.0 is a float here, while 7 is left
// to AsInt. The range check comes before the cast, which is undefined for values a float cannot
// hold.
std::optional<float> AsFloat(const Json& j) {
    if (!j.is_number_float()) return std::nullopt;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<int32_t> AsInt(const Json& j) {
    if (!j.is_number_integer()) return std::nullopt;
    // The parser holds non-negative integers as unsigned, so they are checked apart from negative
    // ones; 2147483648 is refused, not wrapped.
    if (j.is_number_unsigned()) {
        const auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    const auto i = j.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(i);
}

template <typename T>
const T* Find(const std::map<std::string, std::variant<float, int32_t, std::string>>& values, const std::string& key) {
    const auto it = values.find(key);
    // get_if gives null on another type, so a mismatch looks the same as a missing key.
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

Preferences::Preferences(Files& files, std::string path, LogSink log)
    : files_(files), path_(std::move(path)), log_(std::move(log)) {
    Load();
}

void Preferences::Load() {
    if (!files_.Exists(path_)) return;
    const std::optional<std::string> text = files_.ReadAllText(path_);
    // With exceptions off, bad JSON comes back as a discarded value, which the next test catches.
    const Json parsed = text ? Json::parse(*text, nullptr, /*allow_exceptions=*/false) : Json(nullptr);
    if (!text || parsed.is_discarded() || !parsed.is_object()) {
        if (log_) log_(LogLevel::Warning, "Preferences in " + path_ + " are unreadable; starting from defaults");
        return;
    }
    size_t skipped = 0;
    for (const auto& [key, j] : parsed.items()) {
        if (auto f = AsFloat(j)) {
            values_[key] = *f;
        } else if (auto i = AsInt(j)) {
            values_[key] = *i;
        } else if (j.is_string()) {
            values_[key] = j.get<std::string>();
        } else {
            // Booleans, nulls, nested values and out-of-range numbers end up here; not being in
            // the map, they vanish from the file at the next save.
            ++skipped;
        }
    }
    if (skipped > 0 && log_) {
        log_(LogLevel::Warning, "Preferences in " + path_ + ": ignored " + std::to_string(skipped) +
                                    " entries that are not a float, an integer or a text");
    }
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
    const float* v = Find<float>(values_, key);
    return v ? *v : fallback;
}

int32_t Preferences::GetInt(const std::string& key, int32_t fallback) const {
    const int32_t* v = Find<int32_t>(values_, key);
    return v ? *v : fallback;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
    const std::string* v = Find<std::string>(values_, key);
    return v ? *v : fallback;
}

void Preferences::SetFloat(const std::string& key, float value) {
    if (!Storable(value)) {
        if (log_) log_(LogLevel::Warning, "Preference " + key + " not stored: not a finite number");
        return;
    }
    Put(key, value);
}

void Preferences::SetInt(const std::string& key, int32_t value) { Put(key, value); }

void Preferences::SetString(const std::string& key, const std::string& value) { Put(key, value); }

bool Preferences::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Preferences::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) Save();
}

void Preferences::Put(const std::string& key, Value value) {
    const auto it = values_.find(key);
    // Variant equality compares the type too, so replacing integer 1 with float 1.0 counts as a
    // change and is written.
    if (it != values_.end() && it->second == value) return;  // unchanged: spare the disk
    values_[key] = std::move(value);
    Save();
}

std::string Preferences::ToJson() const {
    Json j = Json::object();
    for (const auto& entry : values_) {
        const std::string& key = entry.first;
        // A float widens to double without loss and a whole one is printed as 7.0, so both value
        // and type survive the next load.
        std::visit([&j, &key](const auto& v) { j[key] = v; }, entry.second);
    }
    // Invalid UTF-8 in a key or text would make the dump throw; store U+FFFD instead.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool Preferences::Save() { return files_.WriteAllText(path_, ToJson()); }

}  // namespace engine
