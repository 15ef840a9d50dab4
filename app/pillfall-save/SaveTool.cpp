/*
 * Turns save texts into plain text and back, and renders a save or user data record as JSON. Each
 * command strips one line break, runs the cipher with the shared password and wraps the outcome in
 * a ToolResult, so failures travel back as values for the caller to print. Show goes further than
 * Decrypt: it also parses the plain text to find out which record it holds.
 */
#include "SaveTool.h"

#include <nlohmann/json.hpp>

#include "Scripts/persistence/NoSaveMarker.h"
#include "Scripts/persistence/SaveGame.h"
#include "Scripts/persistence/SaveTextCipher.h"
#include "Scripts/persistence/SavedScore.h"
#include "Scripts/persistence/UserData.h"

namespace {

// The order matters: "abc\r\n" loses \n, then \r, while "abc\n\n" keeps its first \n. The result
// is a view into the caller's text.
std::string_view WithoutLineBreak(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

ToolResult Ok(std::string output) { return {true, std::move(output) + "\n", ""}; }
ToolResult Failed(std::string error) { return {false, "", std::move(error)}; }

std::string ShowSaveGame(const SaveGame& save, int32_t score) {
    // ordered_json keeps the keys in insertion order; plain json would sort them.
    nlohmann::ordered_json j;
    j["Score"] = std::to_string(score);
    j["VirusLevel"] = static_cast<double>(save.VirusLevel);
    j["SpeedLevel"] = save.SpeedLevel;
    j["Is6TypesEnabled"] = save.Is6TypesEnabled;
    return j.dump(4);
}

}  // namespace

ToolResult SaveTool::Encrypt(std::string_view input) const {
    Outcome<std::string> text = SaveTextCipher::Encrypt(WithoutLineBreak(input), password_);
    if (!text) return Failed("cannot encrypt: " + text.error().message);
    return Ok(text.value());
}

ToolResult SaveTool::Decrypt(std::string_view input) const {
    const std::string_view text = WithoutLineBreak(input);
    if (NoSaveMarker::Is(text)) return Failed("the text is the no-save marker \"NoData\", not a save text");
    Outcome<std::string> plain = SaveTextCipher::Decrypt(text, password_);
    if (!plain) return Failed("cannot decrypt: " + plain.error().message);
    return Ok(plain.value());
}

ToolResult SaveTool::Show(std::string_view fileText) const {
    const std::string_view text = WithoutLineBreak(fileText);
    if (NoSaveMarker::Is(text)) return Ok("no saved game (the file holds the marker \"NoData\")");
    Outcome<std::string> plain = SaveTextCipher::Decrypt(text, password_);
    if (!plain) return Failed("cannot decrypt: " + plain.error().message);

    // SaveGame is tried first, so it wins if both parsers accept the text. Its Score is encrypted
    // a second time inside the record, and a bad Score ends the command without trying UserData.
    if (Outcome<SaveGame> save = SaveGame::FromJson(plain.value())) {
        Outcome<int32_t> score = SavedScore::Decrypt(save.value().Score, password_);
        if (!score) return Failed("saved game's Score: " + score.error().message);
        return Ok(ShowSaveGame(save.value(), score.value()));
    }
    if (Outcome<UserData> user = UserData::FromJson(plain.value())) return Ok(user.value().ToJson());
    return Failed("decrypted text is neither a SaveGame nor a UserData record");
}
