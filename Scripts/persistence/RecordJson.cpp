/*
 * Parses record text and reads typed members from it. ParseObject reports failure as a
 * PersistError, while the member readers return no value for both a missing member and one of the
 * wrong type.
 */
#include "Scripts/persistence/RecordJson.h"

#include <cmath>

Outcome<nlohmann::json> RecordJson::ParseObject(std::string_view text, std::string_view record) {
    // With exceptions off, malformed text comes back as a discarded value, which the next test
    // turns into an error.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        return PersistError{PersistErrorCode::NotJson, std::string(record) + " text is not JSON"};
    }
    if (!parsed.is_object()) return NotRecord(record, "not a JSON object");
    return parsed;
}

std::optional<std::string> RecordJson::String(const nlohmann::json& object, const char* member) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<double> RecordJson::WholeNumber(const nlohmann::json& object, const char* member) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    // Truncation changes any number with a fraction: 5.0 stays 5 and passes, 5.5 becomes 5 and is
    // refused.
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    return value;
}

PersistError RecordJson::NotRecord(std::string_view record, std::string_view why) {
    return PersistError{PersistErrorCode::NotRecord, std::string(record) + " record rejected: " + std::string(why)};
}
