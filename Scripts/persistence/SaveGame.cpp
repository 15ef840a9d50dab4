/*
 * Turns the saved game into file text and back. Writing goes from record to JSON to cipher text;
 * reading tests for the no-save marker first, then deciphers, then checks each member. An error
 * from any stage is handed on as it is, and a success that holds no value means there was no game
 * to read, which callers must tell apart from an error.
 */
#include "Scripts/persistence/SaveGame.h"

#include <nlohmann/json.hpp>

#include "Scripts/persistence/NoSaveMarker.h"
#include "Scripts/persistence/RecordJson.h"
#include "Scripts/persistence/SaveTextCipher.h"
#include "platform/engine/Log.h"

namespace {

constexpr std::string_view kRecord = "SaveGame";
constexpr double kMaxVirusLevel = 20;
constexpr int32_t kMaxSpeedLevel = 3;

}  // namespace

std::string SaveGame::ToJson() const {
    // The ordered type keeps the members as added; plain json would sort them by key and put
    // Is6TypesEnabled first.
    nlohmann::ordered_json j;
    j["Score"] = Score;
    // A floating value is written with its fraction, so level 5 appears as 5.0.
    j["VirusLevel"] = static_cast<double>(VirusLevel);
    j["SpeedLevel"] = SpeedLevel;
    j["Is6TypesEnabled"] = Is6TypesEnabled;
    if (Run) j["Run"] = Run->ToJson();
    // With the replace handler, bytes in a string that are not UTF-8 become U+FFFD; the default
    // handler would throw.
    return j.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Outcome<SaveGame> SaveGame::FromJson(std::string_view text) {
    Outcome<nlohmann::json> parsed = RecordJson::ParseObject(text, kRecord);
    if (!parsed) return parsed.error();
    const nlohmann::json& j = parsed.value();

    const std::optional<std::string> score = RecordJson::String(j, "Score");
    if (!score) return RecordJson::NotRecord(kRecord, "Score missing or not text");
    const std::optional<double> virus = RecordJson::WholeNumber(j, "VirusLevel");
    // The range test also makes the casts below exact: a whole number from 0 to 20 fits a float
    // without loss.
    if (!virus || *virus < 0 || *virus > kMaxVirusLevel) {
        return RecordJson::NotRecord(kRecord, "VirusLevel missing or not a whole number from 0 to 20");
    }
    const std::optional<double> speed = RecordJson::WholeNumber(j, "SpeedLevel");
    if (!speed || *speed < 0 || *speed > kMaxSpeedLevel) {
        return RecordJson::NotRecord(kRecord, "SpeedLevel missing or not 0 to 3");
    }
    const std::optional<double> six = RecordJson::WholeNumber(j, "Is6TypesEnabled");
    if (!six || (*six != 0 && *six != 1)) {
        return RecordJson::NotRecord(kRecord, "Is6TypesEnabled missing or not 0 or 1");
    }
    SaveGame save;
    save.Score = *score;
    save.VirusLevel = static_cast<float>(*virus);
    save.SpeedLevel = static_cast<int32_t>(*speed);
    save.Is6TypesEnabled = static_cast<int32_t>(*six);
    // A missing Run is normal and silent; only one that is present but unreadable is logged.
    if (auto run = j.find("Run"); run != j.end()) {
        std::string why;
        save.Run = proof::GameRun::FromJson(*run, why);
        if (!save.Run)
            engine::Debug::LogWarning("SaveGame: the saved game's run was dropped (" + why +
                                      "); the game goes on, its scores unverified");
    }
    return save;
}

Outcome<std::string> SaveGame::ToSaveText(std::string_view password) const {
    return SaveTextCipher::Encrypt(ToJson(), password);
}

Outcome<std::optional<SaveGame>> SaveGame::FromSaveText(std::string_view saveText, std::string_view password) {
    if (NoSaveMarker::MeansNoSave(saveText)) return std::optional<SaveGame>{};
    Outcome<std::string> json = SaveTextCipher::Decrypt(saveText, password);
    if (!json) return json.error();
    Outcome<SaveGame> save = FromJson(json.value());
    if (!save) return save.error();
    return std::optional<SaveGame>(std::move(save).value());
}
