/*
 * Builds the full paths of the game's files and, in the other direction, recognises a bare file
 * name as one of them. A path is plain concatenation: the folder, a constant that brings its own
 * slash and, for a player's files, the user id, which is checked first. Callers of the per-user
 * builders get no path at all when the id is refused, so they must handle that case. Nothing here
 * touches the disk.
 */
#include "Scripts/persistence/SaveFileNames.h"

#include <algorithm>

#include "platform/engine/Preferences.h"
#include "platform/services/review/ReviewAnswer.h"

namespace {

constexpr size_t kMaxUserIdLength = 128;

bool IsIdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += name;
    return path;
}

}  // namespace

bool SaveFileNames::IsSafeUserId(std::string_view userId) {
    if (userId.empty() || userId.size() > kMaxUserIdLength) return false;
    if (!std::all_of(userId.begin(), userId.end(), IsIdChar)) return false;
    // Compares the whole joined name, so of the zero-only ids just the one with twenty zeros is
    // refused; nineteen zeros pass.
    return Join(kUserSavePrefix, userId) != kSignedOutSave;
}

bool SaveFileNames::IsGameFile(std::string_view name) {
    constexpr std::string_view kAside = ".damaged";
    // The size test is strict, so a name that is just ".damaged" is not cut down to nothing. One
    // suffix is taken off: "FirstRun.damaged.damaged" is compared as "FirstRun.damaged".
    if (name.size() > kAside.size() && name.substr(name.size() - kAside.size()) == kAside)
        name.remove_suffix(kAside.size());
    for (const std::string_view fixed : {kFirstRun, engine::Preferences::kFileName, services::ReviewAnswer::kFileName})
        if (name == fixed.substr(1)) return true;
    for (const std::string_view prefix : {kUserSavePrefix, kUserDataPrefix, kUnsentDeletionPrefix, kUnsentProofsPrefix}) {
        const std::string_view bare = prefix.substr(1);
        if (name.size() > bare.size() && name.substr(0, bare.size()) == bare) {
            const std::string_view id = name.substr(bare.size());
            // IsSafeUserId would not do here: it refuses the twenty zeros, yet the signed-out save
            // and data files are recognised through this branch.
            return id.size() <= kMaxUserIdLength && std::all_of(id.begin(), id.end(), IsIdChar);
        }
    }
    return false;
}

std::string SaveFileNames::SignedOutSave(std::string_view dataFolder) { return Join(dataFolder, kSignedOutSave); }

std::string SaveFileNames::SignedOutData(std::string_view dataFolder) { return Join(dataFolder, kSignedOutData); }

std::string SaveFileNames::FirstRun(std::string_view dataFolder) { return Join(dataFolder, kFirstRun); }

std::optional<std::string> SaveFileNames::UserSave(std::string_view dataFolder, std::string_view userId) {
    if (!IsSafeUserId(userId)) return std::nullopt;
    return Join(dataFolder, kUserSavePrefix) + std::string(userId);
}

std::optional<std::string> SaveFileNames::UserData(std::string_view dataFolder, std::string_view userId) {
    if (!IsSafeUserId(userId)) return std::nullopt;
    return Join(dataFolder, kUserDataPrefix) + std::string(userId);
}

std::optional<std::string> SaveFileNames::UnsentDeletion(std::string_view dataFolder, std::string_view userId) {
    if (!IsSafeUserId(userId)) return std::nullopt;
    return Join(dataFolder, kUnsentDeletionPrefix) + std::string(userId);
}

std::optional<std::string> SaveFileNames::UnsentProofs(std::string_view dataFolder, std::string_view userId) {
    if (!IsSafeUserId(userId)) return std::nullopt;
    return Join(dataFolder, kUnsentProofsPrefix) + std::string(userId);
}
