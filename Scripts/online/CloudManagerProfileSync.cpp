// Keeping the signed-in user's profile (name, best score, photo) and saved
// game in step between the cloud record, the user data file, the user save
// file and what the start screen and the save controller hold.
//
// The newer copy wins by date: the file's SaveDate against the record's
// LastUpdateDate. The cloud wins ties, a missing cloud date and a missing
// file; the winner is shown and the loser brought up to date.
//
// Save texts are copied, never decrypted, here. A user data file that
// cannot be read is moved aside (NAME.damaged, kept for support) and the load
// goes on as without one, so the next online load rebuilds it from the cloud.
#include <cmath>
#include <charconv>

#include "Scripts/online/CloudManager.h"
#include "Scripts/online/OnlineSupport.h"
#include "Scripts/online/ScoreboardRows.h"
#include "Scripts/persistence/NoSaveMarker.h"
#include "Scripts/persistence/RecordDate.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/persistence/UserData.h"
#include "platform/engine/Log.h"

namespace {

std::optional<int32_t> ParseInt32(const std::string& text) {
    int32_t out = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return out;
}

void ShowText(const engine::Ref<engine::ui::Text>& field, const std::string& text) {
    if (field) field->text = text;
}

void ShowPhoto(const engine::SpriteId& sprite) {
    UIManagerScript* ui = online::StartScreen();
    if (ui && ui->userPhoto) ui->userPhoto->sprite = sprite;
}

void SetBestScore(int32_t score) {
    if (SaveManager* saves = SaveManager::_instance.get()) saves->currentHighScore = score;
}

void SetResumableSave(const std::string& text) {
    if (SaveManager* saves = SaveManager::_instance.get()) saves->_saveDataFromDB = text;
}

void ResumeCheck() {
    if (SaveManager* saves = SaveManager::_instance.get()) saves->CheckSaveData();
}

std::optional<UserData> ReadUserData(const engine::Files& files, const std::string& path, const std::string& password) {
    std::optional<std::string> text = files.ReadAllText(path);
    if (!text) return std::nullopt;
    Outcome<UserData> parsed = UserData::FromSaveText(*text, password);
    if (!parsed) return std::nullopt;
    return parsed.value();
}

// A damaged copy is kept beside the name, never in its place.
void MoveAside(engine::Files& files, const std::string& path) {
    const std::string aside = path + ".damaged";
    const std::optional<std::string> text = files.ReadAllText(path);
    if (!text || !files.WriteAllText(aside, *text)) return;  // a file we cannot read stays where it is
    files.Delete(path);
    engine::Debug::LogWarning("the user data file cannot be read; kept as " + aside +
                              ", rebuilt from the cloud at the next online profile load");
}

void EndLoading() {
    if (UIManagerScript* ui = online::StartScreen()) ui->EndLoading();
}

// The cloud's copy is the newer one unless its date is strictly earlier.
// A date either side cannot read counts as no proof that the device is newer.
bool LocalCopyWins(const UserData& local, const services::DataSnapshot& record) {
    const std::optional<RecordDate> localDate = RecordDate::Parse(local.SaveDate);
    if (!localDate) return false;
    const std::optional<std::string> cloudText = ScoreboardRows::TextOf(record.Child("LastUpdateDate"));
    const std::optional<RecordDate> cloudDate = cloudText ? RecordDate::Parse(*cloudText) : std::nullopt;
    if (!cloudDate) return false;
    return cloudDate->ToTimePoint() < localDate->ToTimePoint();
}

}  // namespace

void CloudManager::ReloadData() { StartRoutine(LoadUserData()); }
void CloudManager::ReloadDataFromFile() { StartRoutine(LoadUserDataFromFile()); }

std::string CloudManager::VersusLine(const services::VersusStanding& s) {
    if (!s.rated) return "Versus: no rated match";
    std::string line = "Versus " + std::to_string(s.wins) + "-" + std::to_string(s.losses);
    if (s.draws > 0) line += "-" + std::to_string(s.draws);
    return line + ", rating " + std::to_string(std::lround(s.rating));
}

engine::Routine CloudManager::LoadVersusStanding() {
    if (!services_ || !user) co_return;
    const std::string uid = user->UserId;
    if (UIManagerScript* ui = online::StartScreen()) ShowText(ui->versusField, "");
    engine::Task<services::VersusStanding> read = services_->Db().GetVersusStanding(uid);
    co_await online::Completion(read);
    // A service without a board (or out of reach) leaves the line empty.
    if (!read.Succeeded() || !user || user->UserId != uid) co_return;
    if (UIManagerScript* ui = online::StartScreen()) ShowText(ui->versusField, VersusLine(read.Result()));
}

engine::Routine CloudManager::LoadUserData() {
    std::optional<services::DatabaseReference> reference = UserRecord();
    if (!reference) co_return;
    const uint64_t ticket = ++latest_.profile;
    const std::string uid = user->UserId;
    engine::Task<services::DataSnapshot> read = reference->GetValue();
    co_await online::Completion(read);
    if (ticket != latest_.profile) co_return;  // a later load shows the newer profile
    if (!read.Succeeded() || !user || user->UserId != uid) co_return;
    const services::DataSnapshot& record = read.Result();
    UIManagerScript* ui = online::StartScreen();
    StartRoutine(LoadVersusStanding());

    // The local copy, when there is one that reads.
    std::optional<UserData> local;
    const std::optional<std::string> dataFile = UserDataFile();
    if (dataFile && config_.files->Exists(*dataFile)) {
        local = ReadUserData(*config_.files, *dataFile, config_.savePassword);
        if (!local) MoveAside(*config_.files, *dataFile);
    }
    const std::optional<int32_t> cloudScore = ScoreboardRows::ParseScore(record.Child("HighScore"));
    const bool deletionWins = UnsentDeletionWins(record);

    if (local && LocalCopyWins(*local, record)) {
        if (ui) ShowText(ui->usernameField, local->UserName);
        UpdateUsernameDatabase(local->UserName);
        // With no number of its own the file shows what the cloud has.
        const std::optional<int32_t> localScore = ParseInt32(local->HighScore);
        const int32_t best = localScore ? *localScore : cloudScore.value_or(0);
        if (ui) ShowText(ui->highScoreField, localScore ? local->HighScore : std::to_string(best));
        if (localScore && (!cloudScore || *cloudScore < *localScore)) LoadHighScoreToDB(*localScore);
        ShowPhoto(PhotoSpriteFor(local->UserPhoto));
        SetBestScore(best);
        const std::optional<std::string> saveFile = UserSaveFile();
        if (!deletionWins && saveFile && config_.files->Exists(*saveFile)) {
            if (std::optional<std::string> save = config_.files->ReadAllText(*saveFile)) {
                SetResumableSave(*save);
                UpdateSaveGame(*save);
            }
        }
    } else {
        const std::optional<std::string> name = ScoreboardRows::TextOf(record.Child("username"));
        if (name && ui) ShowText(ui->usernameField, *name);
        // A record without a usable best score keeps the one the device has.
        const std::optional<int32_t> fileScore = local ? ParseInt32(local->HighScore) : std::nullopt;
        const int32_t best = cloudScore ? *cloudScore : fileScore.value_or(0);
        const std::string bestText = std::to_string(best);
        if (ui) ShowText(ui->highScoreField, bestText);
        const std::string photo = ScoreboardRows::TextOf(record.Child("photo")).value_or("");
        const engine::SpriteId sprite = PhotoSpriteFor(photo);
        WriteUserDataOnDisk(bestText, name.value_or(""), photo, user->UserId);
        ShowPhoto(sprite);
        SetBestScore(best);
        std::optional<std::string> save = ScoreboardRows::TextOf(record.Child("save"));
        if (save && !deletionWins) {
            SetResumableSave(*save);
            const std::optional<std::string> saveFile = UserSaveFile();
            if (saveFile) config_.files->WriteAllText(*saveFile, *save);
        }
    }
    if (deletionWins) {
        // The lost level is the newest event: it goes up now, and the game
        // it ended is not offered again.
        const std::string noSave(NoSaveMarker::kText);
        SetResumableSave(noSave);
        UpdateSaveGame(noSave);
    }

    ResumeCheck();
    if (isConnected)
        LoadScoreBoardData();
    else
        EndLoading();
}

bool CloudManager::UnsentDeletionWins(const services::DataSnapshot& record) {
    const std::optional<std::string> marker = UnsentDeletionFile();
    if (!marker || !config_.files->Exists(*marker)) return false;
    const std::optional<std::string> cloudSave = ScoreboardRows::TextOf(record.Child("save"));
    const std::optional<std::string> cloudText = ScoreboardRows::TextOf(record.Child("LastUpdateDate"));
    const std::optional<RecordDate> cloudDate = cloudText ? RecordDate::Parse(*cloudText) : std::nullopt;
    const std::optional<std::string> markerText = config_.files->ReadAllText(*marker);
    const std::optional<RecordDate> deletedAt = markerText ? RecordDate::Parse(*markerText) : std::nullopt;
    // Already gone in the cloud, or saved there later (another device): the
    // deletion has nothing left to win.
    const bool cloudHasNoSave = !cloudSave || NoSaveMarker::MeansNoSave(*cloudSave);
    const bool cloudIsNewer = cloudDate && deletedAt && deletedAt->ToTimePoint() < cloudDate->ToTimePoint();
    if (cloudHasNoSave || cloudIsNewer) {
        config_.files->Delete(*marker);
        return false;
    }
    return true;
}

engine::Routine CloudManager::LoadUserDataFromFile() {
    ++latest_.profile;  // an online load still on its way must not overwrite this one
    UIManagerScript* ui = online::StartScreen();
    const std::optional<std::string> dataFile = UserDataFile();
    if (dataFile && config_.files->Exists(*dataFile)) {
        std::optional<UserData> parsed = ReadUserData(*config_.files, *dataFile, config_.savePassword);
        if (!parsed) {
            // Nothing to show but what the device still has: the saved game.
            MoveAside(*config_.files, *dataFile);
            if (ui) ShowText(ui->highScoreField, "0");
            const std::optional<std::string> saveFile = UserSaveFile();
            if (saveFile && config_.files->Exists(*saveFile)) {
                if (std::optional<std::string> save = config_.files->ReadAllText(*saveFile)) SetResumableSave(*save);
            }
            ResumeCheck();
            EndLoading();
            co_await engine::NextFrame();
            co_return;
        }
        const UserData& local = *parsed;
        const int32_t best = ParseInt32(local.HighScore).value_or(0);
        if (ui) {
            ShowText(ui->usernameField, local.UserName);
            ShowText(ui->highScoreField, local.HighScore.empty() ? "0" : local.HighScore);
        }
        ShowPhoto(PhotoSpriteFor(local.UserPhoto));
        SetBestScore(best);
        const std::optional<std::string> saveFile = UserSaveFile();
        if (saveFile && config_.files->Exists(*saveFile)) {
            if (std::optional<std::string> save = config_.files->ReadAllText(*saveFile)) SetResumableSave(*save);
        }
        ResumeCheck();
    } else if (ui) {
        ShowText(ui->highScoreField, "0");
    }
    EndLoading();
    co_await engine::NextFrame();
}

engine::RoutineHandle CloudManager::WriteUserDataOnDisk(const std::string& HighScore, const std::string& UserName,
                                                           const std::string& UserPhoto, const std::string& _userId) {
    return StartRoutine(WriteUserData(HighScore, UserName, UserPhoto, _userId));
}

engine::RoutineHandle CloudManager::UpdateUserDataOnDisk(const std::string& HighScore, const std::string& UserName) {
    return StartRoutine(UpdateUserData(HighScore, UserName));
}

engine::Routine CloudManager::WriteUserData(std::string HighScore, std::string UserName, std::string UserPhoto,
                                               std::string _userId) {
    std::optional<std::string> file =
        HasStorage() ? SaveFileNames::UserData(config_.dataFolder, _userId) : std::nullopt;
    if (file) {
        UserData record{HighScore, UserName, UserPhoto, RecordDate::Now().Format()};
        Outcome<std::string> text = record.ToSaveText(config_.savePassword);
        if (text)
            config_.files->WriteAllText(*file, text.value());
        else
            engine::Debug::LogWarning("the user data could not be enciphered; the old file stays");
    }
    co_await engine::NextFrame();
}

engine::Routine CloudManager::UpdateUserData(std::string HighScore, std::string UserName) {
    const std::optional<std::string> file = UserDataFile();
    if (file && config_.files->Exists(*file)) {
        std::optional<UserData> parsed = ReadUserData(*config_.files, *file, config_.savePassword);
        if (parsed) {
            UserData record = *parsed;
            if (!HighScore.empty()) record.HighScore = HighScore;
            if (!UserName.empty()) record.UserName = UserName;
            record.SaveDate = RecordDate::Now().Format();
            Outcome<std::string> out = record.ToSaveText(config_.savePassword);
            if (out) config_.files->WriteAllText(*file, out.value());
        } else {
            engine::Debug::LogWarning("the user data file cannot be read; it is left as it is");
        }
    }
    co_await engine::NextFrame();
}

void CloudManager::UpdateHighScore(int _score) {
    if (!user) return;
    if (isConnected) LoadHighScoreToDB(_score);
    UpdateUserDataOnDisk(std::to_string(_score), "");
}

// Until the service confirms the "NoData" write, Resume stays hidden.
void CloudManager::DeleteSaveData() {
    _isInDeleteSaveState = true;
    if (user) {
        if (std::optional<std::string> save = UserSaveFile(); save && config_.files->Exists(*save))
            config_.files->Delete(*save);
        // Kept until the cloud confirms, so a deletion made offline still
        // wins over the older cloud save at the next connection.
        if (std::optional<std::string> marker = UnsentDeletionFile())
            config_.files->WriteAllText(*marker, RecordDate::Now().Format());
        UpdateSaveGame(std::string(NoSaveMarker::kText));
        return;
    }
    if (HasStorage()) {
        const std::string save = SaveFileNames::SignedOutSave(config_.dataFolder);
        if (config_.files->Exists(save)) config_.files->Delete(save);
    }
    _isInDeleteSaveState = false;
}

void CloudManager::GetHighScore() {
    if (user) StartRoutine(ReadHighScore());
}

void CloudManager::LoadSaveDataFromDB() {
    if (user) StartRoutine(ReadSave());
}

engine::Routine CloudManager::ReadHighScore() {
    std::optional<services::DatabaseReference> record = UserRecord();
    if (!record) co_return;
    const uint64_t ticket = ++latest_.highScore;
    engine::Task<services::DataSnapshot> read = record->Child("HighScore").GetValue();
    co_await online::Completion(read);
    if (ticket != latest_.highScore || !read.Succeeded()) co_return;
    if (std::optional<int32_t> score = ScoreboardRows::ParseScore(read.Result())) SetBestScore(*score);
}

engine::Routine CloudManager::ReadSave() {
    std::optional<services::DatabaseReference> record = UserRecord();
    if (!record) co_return;
    const uint64_t ticket = ++latest_.save;
    engine::Task<services::DataSnapshot> read = record->Child("save").GetValue();
    co_await online::Completion(read);
    if (ticket != latest_.save || !read.Succeeded()) co_return;
    if (std::optional<std::string> save = ScoreboardRows::TextOf(read.Result())) SetResumableSave(*save);
}
