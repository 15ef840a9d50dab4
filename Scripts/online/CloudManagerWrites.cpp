// The cloud writes: one value of the signed-in user's record each. A write
// that the service confirms may be followed by the date stamp; one that fails
// shows nothing, stamps nothing and is not tried again.
#include "Scripts/online/CloudManager.h"
#include "Scripts/online/OnlineSupport.h"
#include "Scripts/persistence/NoSaveMarker.h"
#include "Scripts/persistence/RecordDate.h"

namespace {

// What follows a confirmed write.
enum FollowUp : int { kNone = 0, kDateStamp = 1, kDateStampAndSaveConfirmed = 2 };

}  // namespace

engine::Routine CloudManager::SetUserValue(std::string child, nlohmann::json value, int followUp) {
    std::optional<services::DatabaseReference> record = UserRecord();
    if (!record) co_return;
    // Only the deletion itself settles a lost level's marker: an older save
    // confirmed after it must not.
    const bool deletion = value.is_string() && NoSaveMarker::MeansNoSave(value.get<std::string>());
    const std::optional<std::string> marker =
        followUp == kDateStampAndSaveConfirmed && deletion ? UnsentDeletionFile() : std::nullopt;
    engine::Task<engine::Unit> request = record->Child(child).SetValue(std::move(value));
    co_await online::Completion(request);
    if (!request.Succeeded()) co_return;
    if (marker && config_.files->Exists(*marker)) config_.files->Delete(*marker);
    if (followUp == kNone) co_return;
    UpdateLastUpdateDate();
    if (followUp == kDateStampAndSaveConfirmed) _isInDeleteSaveState = false;
}

engine::RoutineHandle CloudManager::UpdateUsernameDatabase(const std::string& _username) {
    return StartRoutine(SetUserValue("username", _username, kDateStamp));
}

engine::RoutineHandle CloudManager::LoadHighScoreToDB(int32_t hiscore) {
    if (verifiedScores_) return {};
    return StartRoutine(SetUserValue("HighScore", hiscore, kDateStamp));
}

engine::RoutineHandle CloudManager::UpdateSave(const std::string& _save) {
    return StartRoutine(SetUserValue("save", _save, kDateStampAndSaveConfirmed));
}

engine::RoutineHandle CloudManager::UploadPhotoToDB() {
    if (!_tempUserPhoto) return {};
    std::optional<std::string> text = PhotoSprites::ToPhotoText(*_tempUserPhoto);
    if (!text) return {};
    return StartRoutine(SetUserValue("photo", std::move(*text), kDateStamp));
}

engine::RoutineHandle CloudManager::UpdatePoints(int32_t _points) {
    return StartRoutine(SetUserValue("points", _points, kNone));
}

engine::RoutineHandle CloudManager::UpdateKills(int32_t _kills) {
    return StartRoutine(SetUserValue("kills", _kills, kNone));
}

engine::RoutineHandle CloudManager::UpdateStars(int32_t _stars) {
    return StartRoutine(SetUserValue("stars", _stars, kNone));
}

engine::RoutineHandle CloudManager::UpdateLastUpdateDate() {
    return StartRoutine(SetUserValue("LastUpdateDate", RecordDate::Now().Format(), kNone));
}

void CloudManager::UpdateSaveGame(const std::string& _jSonText) {
    if (user) UpdateSave(_jSonText);
}
