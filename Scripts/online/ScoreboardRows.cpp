/*
 * Turns the service's scoreboard answer into display rows. Build walks the top entries in order,
 * drops other players' records that lack a usable name or score, and makes sure the player's own
 * incomplete or lower-placed record still gets a row. Missing own values are filled from the
 * profile or with defaults.
 */
#include "Scripts/online/ScoreboardRows.h"

#include <charconv>
#include <limits>

namespace {

// Caps positions too large for the row's 32-bit number instead of letting them wrap.
int32_t Position(int64_t position) {
    return position > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                          : static_cast<int32_t>(position);
}

// The player's own row: the record's values, or what the profile knows.
ScoreboardRow OwnRow(const services::ScoreboardEntry& entry, const OwnProfile& own) {
    const services::DataSnapshot& v = entry.value;
    ScoreboardRow row;
    row.username = ScoreboardRows::TextOf(v.Child("username")).value_or(own.fallbackName);
    row.points = ScoreboardRows::ParseScore(v.Child("HighScore")).value_or(0);
    row.number = Position(entry.position);
    row.photoText = ScoreboardRows::TextOf(v.Child("photo")).value_or("");
    // A pending score is shown only when it beats the recorded one: 1200 against 900 is kept, 900
    // against 900 is not.
    if (own.pendingScore && *own.pendingScore > row.points) row.pendingPoints = own.pendingScore;
    row.key = entry.key;
    return row;
}

}  // namespace

std::optional<int32_t> ScoreboardRows::ParseScore(const services::DataSnapshot& value) {
    if (!value.Exists()) return std::nullopt;
    const nlohmann::json& j = value.Value();
    if (!j.is_number_integer() && !j.is_string()) return std::nullopt;
    const std::string text = value.ValueText();
    int32_t out = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be one number in range: "120" gives 120, while "120a", an empty text and
    // values beyond 32 bits give none.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> ScoreboardRows::TextOf(const services::DataSnapshot& value) {
    if (!value.Exists() || !value.Value().is_string()) return std::nullopt;
    return value.Value().get<std::string>();
}

std::vector<ScoreboardRow> ScoreboardRows::Build(const services::ScoreboardResult& board,
                                                 const std::optional<OwnProfile>& own) {
    std::vector<ScoreboardRow> rows;
    bool ownShown = false;
    for (const auto& entry : board.top) {
        // Ends the walk at the first entry past kTop, so this relies on the entries coming in
        // order of position.
        if (entry.position > kTop) break;
        auto name = TextOf(entry.value.Child("username"));
        auto score = ParseScore(entry.value.Child("HighScore"));
        if (name && score) {
            rows.push_back({false, *name, *score, Position(entry.position), TextOf(entry.value.Child("photo")).value_or(""),
                            std::nullopt, entry.key});
            if (own && entry.key == own->userId) {
                ownShown = true;
                if (own->pendingScore && *own->pendingScore > *score) rows.back().pendingPoints = own->pendingScore;
            }
        } else if (own && entry.key == own->userId) {
            // The player's own record is incomplete here, so a placeholder sets it apart and
            // OwnRow fills the gaps.
            rows.push_back(Placeholder());
            rows.push_back(OwnRow(entry, *own));
            ownShown = true;
        }
    }
    // ownShown prevents a second own row, and the key check keeps another user's record from being
    // shown as the player's.
    if (own && !ownShown && board.user && board.user->key == own->userId && board.user->position > kTop) {
        rows.push_back(Placeholder());
        rows.push_back(OwnRow(*board.user, *own));
    }
    // Added unconditionally, so even an empty board gives one row.
    rows.push_back(Placeholder());
    return rows;
}
