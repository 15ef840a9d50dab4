#pragma once
// The saved game: what "Resume" continues. Its text is indented JSON with
// these four members in this order, and a fifth, `Run`, when the game is a
// run whose levels are kept as proofs; the file holds that text through the
// save-text cipher, and `Score` is enciphered once more on its own. Writing
// the run into the same record keeps the two in step: one file write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Scripts/persistence/Outcome.h"
#include "Scripts/proof/GameRun.h"

class SaveGame {
public:
    SaveGame() = default;
    SaveGame(std::string score, float virusLevel, int32_t speedLevel, int32_t sixTypes,
             std::optional<proof::GameRun> run = std::nullopt)
        : Score(std::move(score)), VirusLevel(virusLevel), SpeedLevel(speedLevel), Is6TypesEnabled(sixTypes),
          Run(std::move(run)) {}

    std::string Score;            // the carried score, as a save text (see SavedScore)
    float VirusLevel = 0;         // 0..20, whole
    int32_t SpeedLevel = 0;       // 1 low, 2 medium, 3 high; 0 when no speed toggle was on
    int32_t Is6TypesEnabled = 0;  // 1 on, 0 off
    std::optional<proof::GameRun> Run;  // none in saves from before runs, and in a save whose run was damaged

    bool operator==(const SaveGame&) const = default;

    std::string ToJson() const;
    // Accepts `VirusLevel` written as 5 or 5.0 and ignores unknown members. A
    // member missing, of the wrong type or out of its range rejects the text:
    // the game would otherwise start a level no build can produce. A damaged
    // or over-long `Run` is dropped with a log line; the rest still loads.
    static Outcome<SaveGame> FromJson(std::string_view text);

    // The whole file form: JSON through the cipher, and back.
    Outcome<std::string> ToSaveText(std::string_view password) const;
    // No value (and no error) when the text is the no-save marker or empty:
    // there is simply nothing to continue. The marker never reaches the cipher.
    static Outcome<std::optional<SaveGame>> FromSaveText(std::string_view saveText, std::string_view password);
};
