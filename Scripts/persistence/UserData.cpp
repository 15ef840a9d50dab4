/*
 * Carries a user record between its fields, JSON and encrypted save text. Writing builds the JSON
 * and then encrypts it; reading decrypts and then parses, and the first step to fail ends the read
 * with its error.
 */
#include "Scripts/persistence/UserData.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "Scripts/persistence/RecordJson.h"
#include "Scripts/persistence/SaveTextCipher.h"

namespace {
constexpr std::string_view kRecord = "UserData";
}  // namespace

std::string UserData::ToJson() const {
    // ordered_json keeps insertion order, where plain json would sort by name, so the order of
    // these assignments is the order in the file.
    nlohmann::ordered_json j;
    j["HighScore"] = HighScore;
    j["UserName"] = UserName;
    j["UserPhoto"] = UserPhoto;
    j["SaveDate"] = SaveDate;
    // With the replace handler, invalid UTF-8 in a field is written as U+FFFD; the default handler
    // would throw.
    return j.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Outcome<UserData> UserData::FromJson(std::string_view text) {
    Outcome<nlohmann::json> parsed = RecordJson::ParseObject(text, kRecord);
    if (!parsed) return parsed.error();
    const nlohmann::json& j = parsed.value();

    UserData user;
    const std::pair<const char*, std::string*> members[] = {
        {"HighScore", &user.HighScore},
        {"UserName", &user.UserName},
        {"UserPhoto", &user.UserPhoto},
        {"SaveDate", &user.SaveDate},
    };
    // Fields fill a local record, so a failure midway hands none of them to the caller.
    for (const auto& [name, field] : members) {
        std::optional<std::string> value = RecordJson::String(j, name);
        if (!value) return RecordJson::NotRecord(kRecord, std::string(name) + " missing or not text");
        *field = std::move(*value);
    }
    return user;
}

Outcome<std::string> UserData::ToSaveText(std::string_view password) const {
    return SaveTextCipher::Encrypt(ToJson(), password);
}

Outcome<UserData> UserData::FromSaveText(std::string_view saveText, std::string_view password) {
    Outcome<std::string> json = SaveTextCipher::Decrypt(saveText, password);
    if (!json) return json.error();
    return FromJson(json.value());
}
