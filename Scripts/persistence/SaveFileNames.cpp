#include "Scripts/persistence/SaveFileNames.h"

#include <algorithm>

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
    return Join(kUserSavePrefix, userId) != kSignedOutSave;
}

std::string SaveFileNames::SignedOutSave(std::string_view dataFolder) { return Join(dataFolder, kSignedOutSave); }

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
