// The profile load's merge by date, the offline profile load, a new best
// score, the lost level, and the cloud writes' date stamp.
#include "OnlineFixture.h"
#include "Scripts/persistence/Base64.h"
#include "Scripts/persistence/RecordDate.h"
#include "platform/services/AuthError.h"

namespace onlinetest {
namespace {

using services::Fault;

constexpr const char* kEarlier = "01/02/2024 09:00:00";
constexpr const char* kLater = "01/02/2024 10:00:00";

class Sync : public OnlineFixture {
protected:
    void SetUp() override {
        Launch();
        Boot();
        Register("newt@example.com", "secret1", "Newt");
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
        Settle();
        uid_ = online().user->UserId;
    }
    void Reload() {
        online().ReloadData();
        Settle();
    }
    std::string uid_;
};

// Which copy wins, what is shown, and what the loser becomes.
TEST_F(Sync, TheNewerCopyWinsAndTheLoserIsBroughtUpToDate) {
    struct Case {
        const char* name;
        std::optional<UserData> file;
        nlohmann::json record;
        std::string shownName, shownScore;
        int best;
        std::string cloudScoreAfter, cloudNameAfter;
    } cases[] = {
        {"no file: cloud wins", std::nullopt,
         {{"username", "Cloud"}, {"HighScore", 500}, {"LastUpdateDate", kEarlier}},
         "Cloud", "500", 500, "500", "Cloud"},
        {"equal dates: cloud wins", UserData{"900", "Local", "", kLater},
         {{"username", "Cloud"}, {"HighScore", 500}, {"LastUpdateDate", kLater}},
         "Cloud", "500", 500, "500", "Cloud"},
        {"no cloud date: cloud wins", UserData{"900", "Local", "", kLater},
         {{"username", "Cloud"}, {"HighScore", 500}},
         "Cloud", "500", 500, "500", "Cloud"},
        {"local 900 beats cloud 500", UserData{"900", "Local", "", kLater},
         {{"username", "Cloud"}, {"HighScore", 500}, {"LastUpdateDate", kEarlier}},
         "Local", "900", 900, "900", "Local"},
        {"local 400 under cloud 500", UserData{"400", "Local", "", kLater},
         {{"username", "Cloud"}, {"HighScore", 500}, {"LastUpdateDate", kEarlier}},
         "Local", "400", 400, "500", "Local"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files_.Delete(UserDataPath(uid_));
        if (c.file) PutUserData(uid_, *c.file);
        SetRecord(uid_, c.record);
        Reload();
        EXPECT_EQ(Text(ui_->usernameField), c.shownName);
        EXPECT_EQ(Text(ui_->highScoreField), c.shownScore);
        EXPECT_EQ(saves_->currentHighScore, c.best);
        const auto record = Record(uid_);
        EXPECT_EQ(record.Child("HighScore").ValueText(), c.cloudScoreAfter);
        EXPECT_EQ(record.Child("username").ValueText(), c.cloudNameAfter);
        auto file = ReadUserData(uid_);
        ASSERT_TRUE(file);
        if (c.shownName == "Cloud") {  // the file is written anew from the cloud
            EXPECT_EQ(file->UserName, "Cloud");
            EXPECT_EQ(file->HighScore, "500");
        } else {  // the file is left as it was
            EXPECT_EQ(file->SaveDate, kLater);
        }
    }
}

TEST_F(Sync, TheWinningSaveTextGoesToTheLoser) {
    // Cloud wins: its save text becomes the user save file, verbatim.
    SetRecord(uid_, {{"username", "Newt"}, {"HighScore", 5}, {"save", "CLOUD-SAVE"}, {"LastUpdateDate", kLater}});
    PutUserData(uid_, {"5", "Newt", "", kEarlier});
    Reload();
    EXPECT_EQ(files_.ReadAllText(UserSavePath(uid_)).value_or(""), "CLOUD-SAVE");
    EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "CLOUD-SAVE");
    EXPECT_TRUE(ui_->resumeShown());
    // Local wins: the user save file's text goes up.
    ASSERT_TRUE(files_.WriteAllText(UserSavePath(uid_), "LOCAL-SAVE"));
    PutUserData(uid_, {"5", "Newt", "", "01/03/2030 10:00:00"});
    Reload();
    EXPECT_EQ(Record(uid_).Child("save").ValueText(), "LOCAL-SAVE");
    EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "LOCAL-SAVE");
    // A winning copy without a save keeps the resumable save.
    SetRecord(uid_, {{"username", "Newt"}, {"HighScore", 5}, {"LastUpdateDate", "01/03/2031 10:00:00"}});
    Reload();
    EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "LOCAL-SAVE");
}

// Two profile loads, the first answered last: its older name must not
// replace the newer one on the screen. The same for two scoreboard loads.
TEST_F(Sync, AReplyOvertakenByALaterOneIsDropped) {
    const char* future = "01/01/2099 00:00:00";  // the cloud's copy wins both loads
    SetRecord(uid_, {{"username", "Older"}, {"HighScore", 1}, {"LastUpdateDate", future}});
    auto profileGate = std::make_shared<services::FaultGate>();
    faults().Inject("db.get", Fault::Held(profileGate));
    online().ReloadData();  // reads "Older", and its answer waits for the gate
    ASSERT_TRUE(RunUntil([&] { return profileGate->Held() == 1; }));
    SetRecord(uid_, {{"username", "Newer"}, {"HighScore", 2}, {"LastUpdateDate", future}});
    online().ReloadData();
    ASSERT_TRUE(RunUntil([&] { return Text(ui_->usernameField) == "Newer"; }));
    profileGate->Open();  // the first answer arrives last
    ASSERT_TRUE(RunUntil([&] { return profileGate->Released() == 1; }));
    Settle(0.2f);
    EXPECT_EQ(Text(ui_->usernameField), "Newer");
    EXPECT_EQ(Text(ui_->highScoreField), "2");
    EXPECT_EQ(saves_->currentHighScore, 2);

    online().ScoreboardButton();  // the board as it was: "Newer 2"
    Settle(0.1f);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"1. Newer 2", "... ... 0"}));
    auto boardGate = std::make_shared<services::FaultGate>();
    faults().Inject("db.scoreboard", Fault::Held(boardGate));
    SetRecord(uid_, {{"username", "Newer"}, {"HighScore", 3}});
    online().ScoreboardButton();  // reads "3", and its answer waits
    ASSERT_TRUE(RunUntil([&] { return boardGate->Held() == 1; }));
    SetRecord(uid_, {{"username", "Newer"}, {"HighScore", 4}});
    online().ScoreboardButton();
    ASSERT_TRUE(RunUntil([&] { return Rows() == std::vector<std::string>{"1. Newer 4", "... ... 0"}; }));
    boardGate->Open();
    ASSERT_TRUE(RunUntil([&] { return boardGate->Released() == 1; }));
    Settle(0.2f);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1. Newer 4", "... ... 0"}));
}

TEST_F(Sync, AFailedRecordReadStopsTheLoad) {
    ui_->highScoreField->text = "before";
    faults().Inject("db.get", Fault::Fail(1, "down"));
    Reload();
    EXPECT_EQ(Text(ui_->highScoreField), "before");
}

// A damaged user data file is kept aside for support and rebuilt from the
// cloud; offline the profile still ends its loading and offers the save.
TEST_F(Sync, ADamagedUserDataFileIsMovedAsideAndRebuilt) {
    // The cloud's copy is the newer one throughout.
    SetRecord(uid_,
              {{"username", "Newt"}, {"HighScore", 640}, {"save", "CLOUD-SAVE"}, {"LastUpdateDate", "01/01/2099 00:00:00"}});
    Reload();
    const std::string good = files_.ReadAllText(UserDataPath(uid_)).value();
    const std::string damaged[] = {good.substr(0, good.size() / 2), "", "not a save text"};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        files_.Delete(UserDataPath(uid_) + ".damaged");
        ASSERT_TRUE(files_.WriteAllText(UserDataPath(uid_), text));
        ui_->highScoreField->text = "before";
        Reload();
        EXPECT_EQ(Text(ui_->highScoreField), "640");
        EXPECT_EQ(saves_->currentHighScore, 640);
        EXPECT_EQ(files_.ReadAllText(UserDataPath(uid_) + ".damaged").value_or("<none>"), text);
        auto rebuilt = ReadUserData(uid_);
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(rebuilt->HighScore, "640");
        EXPECT_TRUE(ui_->resumeShown());
    }

    // Offline: nothing to rebuild from, but the overlay ends and Resume shows.
    ASSERT_TRUE(files_.WriteAllText(UserDataPath(uid_), good.substr(0, 40)));
    ASSERT_TRUE(files_.WriteAllText(UserSavePath(uid_), "LOCAL-SAVE"));
    saves_->_saveDataFromDB.reset();
    ui_->LoadingUI->SetActive(true);
    online().isConnected = false;
    online().ReloadDataFromFile();
    Settle(0.1f);
    EXPECT_FALSE(Shown(ui_->LoadingUI));
    EXPECT_EQ(Text(ui_->highScoreField), "0");
    EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "LOCAL-SAVE");
    EXPECT_TRUE(ui_->resumeShown());
    EXPECT_FALSE(files_.Exists(UserDataPath(uid_)));
    EXPECT_TRUE(files_.Exists(UserDataPath(uid_) + ".damaged"));
}

// Online, the cloud's stamp follows the file's date; offline or after a
// failed write only the file moves on, and the next load uploads the score.
TEST_F(Sync, ANewBestScoreGoesToTheCloudAndTheFile) {
    saves_->currentHighScore = 0;
    online().UpdateHighScore(120);
    Settle();
    EXPECT_EQ(Record(uid_).Child("HighScore").ValueText(), "120");
    EXPECT_EQ(ReadUserData(uid_)->HighScore, "120");

    faults().Inject("db.set", Fault::Fail(1, "down"));
    online().UpdateHighScore(150);
    Settle(1.1f);  // a later second than the failed write's file date
    EXPECT_EQ(Record(uid_).Child("HighScore").ValueText(), "120");
    EXPECT_EQ(ReadUserData(uid_)->HighScore, "150");
    Reload();
    EXPECT_EQ(Record(uid_).Child("HighScore").ValueText(), "150");
    EXPECT_EQ(Text(ui_->highScoreField), "150");
}

TEST_F(Sync, TheDateStampFollowsOnlyConfirmedWrites) {
    auto stamp = [&] { return Record(uid_).Child("LastUpdateDate").ValueText(); };
    SetRecord(uid_, {{"username", "Newt"}, {"LastUpdateDate", kEarlier}});
    struct Case {
        const char* name;
        std::function<void()> write;
        std::optional<Fault> fault;
        bool stamped;
    } cases[] = {
        {"high score", [&] { online().LoadHighScoreToDB(7); }, std::nullopt, true},
        {"user name", [&] { online().UpdateUsernameDatabase("N"); }, std::nullopt, true},
        {"save", [&] { online().UpdateSave("S"); }, std::nullopt, true},
        {"failed high score", [&] { online().LoadHighScoreToDB(8); }, Fault::Fail(1, "down"), false},
        {"cancelled save", [&] { online().UpdateSave("T"); }, Fault::Cancel(), false},
        {"hanging save", [&] { online().UpdateSave("U"); }, Fault::Hang(), false},
        {"points", [&] { online().UpdatePoints(3); }, std::nullopt, false},
        {"kills", [&] { online().UpdateKills(3); }, std::nullopt, false},
        {"stars", [&] { online().UpdateStars(3); }, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRecord(uid_, {{"username", "Newt"}, {"LastUpdateDate", kEarlier}});
        if (c.fault) faults().Inject("db.set", *c.fault);
        c.write();
        Settle(0.1f);
        EXPECT_EQ(stamp() != kEarlier, c.stamped) << stamp();
    }
}

TEST_F(Sync, UpdateSaveGameSendsNothingWithoutAUser) {
    faults().Inject("db.set", Fault::Fail(1, "must not be asked"));
    online().user.reset();
    online().UpdateSaveGame("X");
    online().user = SignedInUser{uid_, "Newt", "newt@example.com"};
    online().UpdateSave("Y");  // takes the fault, had UpdateSaveGame used it
    Settle(0.1f);
    EXPECT_NE(Record(uid_).Child("save").ValueText(), "Y");
}

// Offline: the file goes at once; Resume stays hidden until the service
// confirms "NoData", and a failed write keeps it hidden.
TEST_F(Sync, ALostLevelHidesResumeUntilTheCloudConfirms) {
    ASSERT_TRUE(files_.WriteAllText(UserSavePath(uid_), "SAVE"));
    saves_->_saveDataFromDB = "SAVE";
    online().isConnected = false;
    faults().Inject("db.set", Fault::Hang());
    online().DeleteSaveData();
    EXPECT_FALSE(files_.Exists(UserSavePath(uid_)));
    EXPECT_TRUE(online()._isInDeleteSaveState);
    saves_->CheckSaveData();
    EXPECT_FALSE(ui_->resumeShown());
    Settle(0.1f);
    EXPECT_TRUE(online()._isInDeleteSaveState);

    faults().Inject("db.set", Fault::Fail(1, "down"));
    online().DeleteSaveData();
    Settle(0.1f);
    EXPECT_TRUE(online()._isInDeleteSaveState);

    online().DeleteSaveData();
    Settle(0.1f);
    EXPECT_FALSE(online()._isInDeleteSaveState);
    EXPECT_EQ(Record(uid_).Child("save").ValueText(), "NoData");
}

TEST_F(Sync, ALostLevelSignedOutDeletesTheSignedOutSaveAtOnce) {
    online().SignOut();
    const std::string signedOut = Path(std::string(SaveFileNames::kSignedOutSave));
    ASSERT_TRUE(files_.WriteAllText(signedOut, "SAVE"));
    online().DeleteSaveData();
    EXPECT_FALSE(files_.Exists(signedOut));
    EXPECT_FALSE(online()._isInDeleteSaveState);
}

TEST_F(Sync, PhotosShowAsSpritesAndBadOnesAsTheMissingPhoto) {
    engine::Image picture(128, 128, engine::PackArgb(200, 30, 30));
    const std::string good = Base64::Encode(*PhotoSprites::EncodeJpeg(picture));
    const std::string small = Base64::Encode(*PhotoSprites::EncodeJpeg(engine::Image(64, 64)));
    // The service refuses a photo that is not a picture, so the last two
    // leave the small one in place; either way the missing photo shows.
    struct Case {
        std::string photo;
        bool shows;
        bool stored;
    } cases[] = {{good, true, true},
                 {small, false, true},
                 {"!!not base64", false, false},
                 {Base64::Encode(std::vector<uint8_t>(300, 7)), false, false}};
    for (const Case& c : cases) {
        auto write = cloud().Db().RootReference().Child("users").Child(uid_).SetValue(
            {{"username", "Newt"}, {"HighScore", 1}, {"photo", c.photo}, {"LastUpdateDate", "01/01/2040 00:00:00"}});
        ASSERT_TRUE(RunUntil([&] { return write.IsCompleted(); }));
        EXPECT_EQ(write.Succeeded(), c.stored) << c.photo.substr(0, 20);
        Reload();
        const std::string sprite = ui_->userPhoto->sprite;
        EXPECT_EQ(sprite != kMissingPhoto, c.shows) << sprite;
        if (!c.shows) continue;
        const engine::Image* shown = online().PhotoImage(sprite);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->width, 128);
        EXPECT_NEAR((shown->at(64, 64) >> 16) & 0xff, 200, 12);
        EXPECT_EQ(ReadUserData(uid_)->UserPhoto, c.photo);
    }
}

}  // namespace
}  // namespace onlinetest
