#pragma once
// Shared reading helpers for the two records' JSON text. Readers take members
// by name, ignore members they do not know, and refuse wrong types.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Scripts/persistence/Outcome.h"

class RecordJson {
public:
    // Parses text that must hold one JSON object.
    static Outcome<nlohmann::json> ParseObject(std::string_view text, std::string_view record);

    static std::optional<std::string> String(const nlohmann::json& object, const char* member);
    // A JSON number with no fraction part, or one whose fraction is zero ("5" and "5.0").
    static std::optional<double> WholeNumber(const nlohmann::json& object, const char* member);

    static PersistError NotRecord(std::string_view record, std::string_view why);
};
