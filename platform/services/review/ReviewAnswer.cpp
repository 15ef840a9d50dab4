/*
 * Turns a review answer into a small JSON text and back, and keeps it in a file through the
 * engine's Files. A missing or unreadable file and a malformed text all read as no answer.
 */
#include "platform/services/review/ReviewAnswer.h"

#include <nlohmann/json.hpp>

namespace services {

namespace {

// These words serve both writing and reading, so changing one makes files already saved with it
// unreadable.
constexpr const char* kAnswer = "answer";
constexpr const char* kStars = "stars";
constexpr const char* kRated = "rated";
constexpr const char* kLater = "later";

}  // namespace

std::string ReviewAnswer::ToJson() const {
    nlohmann::ordered_json j;
    if (rated()) {
        j[kAnswer] = kRated;
        j[kStars] = stars;
    } else {
        // A star count outside 1 to 5 also lands here, so FromJson accepts whatever is written.
        j[kAnswer] = kLater;
    }
    return j.dump(4) + "\n";
}

std::optional<ReviewAnswer> ReviewAnswer::FromJson(std::string_view text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return std::nullopt;
    const auto answer = j.find(kAnswer);
    if (answer == j.end() || !answer->is_string()) return std::nullopt;
    if (*answer == kLater) return Later();
    if (*answer != kRated) return std::nullopt;
    const auto stars = j.find(kStars);
    if (stars == j.end() || !stars->is_number_integer()) return std::nullopt;
    // The range is checked before narrowing: 4294967297 is refused instead of turning into 1 as an
    // int.
    const long long n = stars->get<long long>();
    if (n < 1 || n > kMaxStars) return std::nullopt;
    return Rated(static_cast<int>(n));
}

std::optional<ReviewAnswer> ReviewAnswer::Read(const engine::Files& files, const std::string& path) {
    if (!files.Exists(path)) return std::nullopt;
    const std::optional<std::string> text = files.ReadAllText(path);
    if (!text) return std::nullopt;
    return FromJson(*text);
}

bool ReviewAnswer::Write(engine::Files& files, const std::string& path) const {
    return files.WriteAllText(path, ToJson());
}

}  // namespace services
