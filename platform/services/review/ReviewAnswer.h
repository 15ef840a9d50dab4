#pragma once
// What the player answered the desktop review prompt, kept in the data folder
// so that someone who has rated the game is not asked again.
//
//   {"answer": "rated", "stars": 4}    or    {"answer": "later"}
//
// The file is outside input like any other: anything that is not exactly one
// of these two forms reads as "no answer yet".
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Files.h"

namespace services {

struct ReviewAnswer {
    static constexpr std::string_view kFileName = "/ReviewAnswer.json";
    static constexpr int kMaxStars = 5;

    int stars = 0;  // 1 to 5 when rated; 0 for "not now"

    bool rated() const { return stars >= 1 && stars <= kMaxStars; }
    bool operator==(const ReviewAnswer&) const = default;

    static ReviewAnswer Rated(int stars) { return ReviewAnswer{stars}; }
    static ReviewAnswer Later() { return ReviewAnswer{0}; }

    std::string ToJson() const;
    static std::optional<ReviewAnswer> FromJson(std::string_view text);

    static std::optional<ReviewAnswer> Read(const engine::Files& files, const std::string& path);
    // The safe whole-file write of Files; false when it failed (Files logged it).
    bool Write(engine::Files& files, const std::string& path) const;
};

}  // namespace services
