// Hostile save texts, cipher bytes, record JSON, dates and settings. The first
// byte picks what the rest is fed to. Beyond "no crash, no sanitizer report",
// each reader's accepted output must round-trip.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "Scripts/persistence/Base64.h"
#include "Scripts/persistence/RecordDate.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/persistence/SaveGame.h"
#include "Scripts/persistence/SaveTextCipher.h"
#include "Scripts/persistence/SavedScore.h"
#include "Scripts/persistence/UserData.h"
#include "platform/engine/Settings.h"

namespace {

constexpr std::string_view kPassword = "MintHarbor";

// Calls abort rather than assert, so a failed property still stops the run as a crash when NDEBUG
// is defined.
void Check(bool condition) {
    if (!condition) std::abort();
}

// Tries the same text as both record types; a refusal by either is fine. The second pass compares
// values, not text, so the input's spacing and key order need not survive.
void Records(std::string_view json) {
    if (Outcome<SaveGame> save = SaveGame::FromJson(json)) {
        Outcome<SaveGame> again = SaveGame::FromJson(save.value().ToJson());
        Check(again.ok() && again.value() == save.value());
    }
    if (Outcome<UserData> user = UserData::FromJson(json)) {
        Outcome<UserData> again = UserData::FromJson(user.value().ToJson());
        Check(again.ok() && again.value() == user.value());
    }
}

void SaveText(std::string_view text) {
    (void)SaveGame::FromSaveText(text, kPassword);
    (void)UserData::FromSaveText(text, kPassword);
    (void)SavedScore::Decrypt(text, kPassword);
}

void CipherBytes(std::span<const uint8_t> bytes) {
    Outcome<std::vector<uint8_t>> plain = SaveTextCipher::DecryptBytes(bytes, kPassword);
    // The view borrows plain's buffer, which outlives the call.
    if (plain) Records(std::string_view(reinterpret_cast<const char*>(plain.value().data()), plain.value().size()));
}

// Here nothing may be refused: any bytes, even none, must survive both encodings.
void RoundTrip(std::span<const uint8_t> bytes) {
    const std::string encoded = Base64::Encode(bytes);
    const auto decoded = Base64::Decode(encoded);
    // The four-iterator form of std::equal also compares lengths, so a short or padded decode
    // fails instead of reading past the end.
    Check(decoded && std::equal(decoded->begin(), decoded->end(), bytes.begin(), bytes.end()));
    // A fixed salt and IV make the result depend on the input alone, so a failing input fails
    // again on replay.
    const SaveTextCipher::Salt salt{};
    const SaveTextCipher::Iv iv{};
    Outcome<std::vector<uint8_t>> sealed = SaveTextCipher::EncryptBytesWith(bytes, kPassword, salt, iv);
    Check(sealed.ok() && sealed.value().size() == SaveTextCipher::CipherSizeFor(bytes.size()));
    Outcome<std::vector<uint8_t>> opened = SaveTextCipher::DecryptBytes(sealed.value(), kPassword);
    Check(opened.ok() && std::equal(opened.value().begin(), opened.value().end(), bytes.begin(), bytes.end()));
}

void SmallTexts(std::string_view text) {
    // Format must return the very text parsed, so Parse may accept only one spelling of a date.
    if (const auto date = RecordDate::Parse(text)) Check(date->Format() == text);
    if (const auto score = SavedScore::ParseDigits(text)) Check(*score >= 0);
    if (SaveFileNames::IsSafeUserId(text)) Check(text.find('/') == std::string_view::npos);
    if (const auto settings = engine::Settings::FromJson(text)) Check(!settings.settings->savePassword.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // A one-byte input leaves this empty, and the chosen reader still runs.
    const std::span<const uint8_t> rest(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    // The remainder gives every byte value a target: 7 % 5 is 2, so the rest goes to Records.
    switch (data[0] % 5) {
        case 0: SaveText(text); break;
        case 1: CipherBytes(rest); break;
        case 2: Records(text); break;
        case 3: RoundTrip(rest); break;
        default: SmallTexts(text); break;
    }
    return 0;
}
