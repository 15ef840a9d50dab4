#pragma once
// The online controller: owns the connection to the hosted sign-in service
// and database, knows the signed-in user, decides whether the game counts as
// online, and runs every online operation as a timed routine on its own
// instance: the cloud writes, sign-in, registration and sign-out, account
// maintenance, the profile and save sync, and the scoreboard.
//
// A persistent singleton: the first one keeps itself across scene loads;
// a copy that comes with a reloaded start scene destroys itself.
//
// Until the scene hands it a Config (Scenes::CreateOnlineManager does), it
// has no services and no probe: it answers as for a player who is not signed
// in, and its operations do nothing.
//
// Failures of the services are shown as the dialog messages of the start
// screen (never retried) or not at all; they never touch a local file.
// Passwords and tokens pass through, are never logged and never kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/online/ConnectivityProbe.h"
#include "Scripts/online/PhotoSprites.h"
#include "Scripts/proof/WatchedRun.h"
#include "Scripts/persistence/SaveServices.h"
#include "Scripts/runs/RunServices.h"
#include "Scripts/start_screen/AccountServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Singleton.h"
#include "platform/services/CloudServices.h"

// What the game knows of the signed-in user.
struct SignedInUser {
    std::string UserId;
    std::string DisplayName;
    std::string Email;
};


class CloudManager : public engine::Component, public RunServices, public SaveServices, public AccountServices {
public:
    // The service kit's answer to its start-up check: 0 available, else why not.
    enum DependencyStatus : int {
        Available = 0,
        UnavailableDisabled = 1,
        UnavailableInvalid = 2,
        UnavailableMissing = 3,
        UnavailablePermission = 4,
        UnavailableUpdaterequired = 5,
        UnavailableUpdating = 6,
        UnavailableOther = 7,
    };

    // What the scene hands in before the first frame.
    struct Config {
        // Makes the app's services on the engine's main-thread queue; null
        // result or no function: dependencies unavailable.
        std::function<std::unique_ptr<services::CloudServices>(engine::MainThreadQueue&)> makeServices;
        // Makes the connectivity probe once the services exist (they may be null).
        std::function<std::unique_ptr<ConnectivityProbe>(const services::CloudServices*)> makeProbe;
        engine::Files* files = nullptr;  // the app's; outlives the engine
        std::string dataFolder;          // no trailing "/"; empty: no local files are touched
        std::string savePassword{engine::Settings::kDefaultSavePassword};
        // The app plays verified runs back: a verified board's rows offer Watch.
        bool watchRuns = false;
    };

    static inline engine::Instance<CloudManager> _instance;

    int dependencyStatus = Available;
    services::AuthService* auth = nullptr;
    std::optional<SignedInUser> user;
    std::optional<services::DatabaseReference> DBReference;
    bool _initialized = false;
    std::optional<PhotoSprite> _tempUserPhoto;
    engine::SpriteId _userMissingPhotoSprite;
    bool _isSocialUser = false;
    // When the current user signed in on this device (real seconds), and how
    // long the service accepts that sign-in for a deletion (a little less
    // than its five minutes, for the round trip).
    double signedInAt_ = 0;
    static constexpr double kRecentSignInSeconds = 290;
    bool isConnected = true;
    bool _isAutoLogin = false;
    bool _isInDeleteSaveState = false;

    void Configure(Config config);

    // Creation: the singleton and its sweep, then the dependency check.
    void Awake() override;
    // First frame: listens for scene loads, then the connectivity check.
    void Start() override;
    void OnDestroy() override;

    // --- start-up ---
    engine::RoutineHandle CheckConnectionToDB();
    engine::RoutineHandle CheckAutoLogin();
    void AuthStateChanged();
    // The service refused the session this device kept: signed out, one message.
    void SessionRefused();

    // --- cloud writes (each a routine; the date stamp follows a confirmed write) ---
    engine::RoutineHandle UpdateUsernameDatabase(const std::string& _username);
    engine::RoutineHandle LoadHighScoreToDB(int32_t hiscore);
    engine::RoutineHandle UpdateSave(const std::string& _save);
    engine::RoutineHandle UploadPhotoToDB();
    engine::RoutineHandle UpdatePoints(int32_t _points);
    engine::RoutineHandle UpdateKills(int32_t _kills);
    engine::RoutineHandle UpdateStars(int32_t _stars);
    engine::RoutineHandle UpdateLastUpdateDate();
    void UpdateSaveGame(const std::string& _jSonText) override;

    // --- sign-in, registration, sign-out ---
    void LoginStart(const std::string& emailLogin, const std::string& passwordLogin) override;
    void RegisterStart(const std::string& emailRegister, const std::string& passwordRegister,
                       const std::string& usernameRegister) override;
    void SocialLoginButton(const std::string& accessToken);
    engine::RoutineHandle SocialLogin(const std::string& accessToken);
    void FbGetPicture(const services::SocialGraphResult& result);
    void SignOut() override;

    // --- account maintenance ---
    void ChangeEmailStart(const std::string& newEmail) override;
    void ChangePasswordStart(const std::string& newPassword) override;
    void ChangeUsernameStart(const std::string& newusername) override;
    void DeleteAccountStart() override;
    // A provider's sign-in (the kit's access token) added to the signed-in account.
    engine::RoutineHandle SocialLink(const std::string& accessToken);
    void SendEmailStart(const std::string& email) override;
    // The code from the reset mail with the new password, from the game's reset dialog.
    void ResetPasswordWithCodeStart(const std::string& code, const std::string& newPassword) override;
    void SaveDataButton();
    engine::RoutineHandle UpdateUsernameAuth(const std::string& _username);

    // --- profile and save sync ---
    void ReloadData() override;
    void ReloadDataFromFile() override;
    void UpdateHighScore(int _score) override;
    void DeleteSaveData();
    void GetHighScore();
    void LoadSaveDataFromDB();
    engine::RoutineHandle WriteUserDataOnDisk(const std::string& HighScore, const std::string& UserName,
                                              const std::string& UserPhoto, const std::string& _userId);
    engine::RoutineHandle UpdateUserDataOnDisk(const std::string& HighScore, const std::string& UserName);

    // --- scoreboard ---
    void ScoreboardButton() override;
    engine::RoutineHandle LoadScoreBoardData();
    // Whether the board's rows offer Watch: the app plays runs back and the board is verified.
    bool CanWatchRuns() const { return config_.watchRuns && verifiedScores_; }
    // A row's Watch: fetches the player's best verified run; once it is
    // here and checked, the app takes it (TakeWatchRequest) and plays it.
    // A run that cannot be watched is one line on the board.
    void WatchBestRun(const std::string& uid);
    std::optional<proof::WatchedRun> TakeWatchRequest();
    bool WatchLoading() const { return latest_.watchLoading; }

    // A call the player started from a dialog and is waiting on (sign-in,
    // registration, an account change, the reset mail): the dialog shows
    // that work goes on until its answer comes.
    bool PlayerCallRunning() const;

    // --- for the scene, the front end and tests ---
    // The app's services; null before start-up or when they are unavailable.
    services::CloudServices* Services() const override { return services_.get(); }
    // The service's board takes only scores it replayed from runs' proofs.
    bool VerifiedScores() const override { return verifiedScores_; }
    // What the run keeper, the save controller and the start screen ask.
    bool SignedIn() const override { return user.has_value(); }
    std::string_view SignedInUserId() const override { return user ? std::string_view(user->UserId) : std::string_view(); }
    bool Connected() const override { return isConnected; }
    // What the save controller and the start screen ask besides.
    bool DeletingSave() const override { return _isInDeleteSaveState; }
    bool SignedInAutomatically() const override { return _isAutoLogin; }
    bool SocialSignIn() const override { return _isSocialUser; }
    bool CanLinkSocial() const override;
    // The picture a photo sprite shows (null for atlas sprites).
    const engine::Image* PhotoImage(std::string_view spriteId) const { return photos_.Find(spriteId); }
    // The sprite for a photo text, or the missing-photo sprite.
    engine::SpriteId PhotoSpriteFor(const std::string& photoText);

private:
    void StartDependencyCheck();
    void InitializeCloud();
    void OnSceneLoaded(const std::string& scene);
    engine::Routine ConnectionCheck();
    engine::Routine AutoLoginCheck();

    engine::Routine SetUserValue(std::string child, nlohmann::json value, int followUp);
    // A new account's first record: its name, and the guest's best score and
    // signed-out save when the player was a guest before (else 0 and none).
    void StartNewRecord(const std::string& name, bool fromGuest);
    engine::Routine Login(std::string _email, std::string _password);
    engine::Routine Register(std::string _email, std::string _password, std::string _username);
    engine::Routine SocialSignIn(std::string accessToken);
    engine::Routine PictureRequest();
    engine::Routine ChangeEmail(std::string _newEmail);
    engine::Routine ChangePassword(std::string _newPassword);
    engine::Routine ChangeUsername(std::string _username);
    engine::Routine DeleteDatabaseRecord(std::string _userId);
    engine::Routine DeleteAccount();
    engine::Routine LinkSocialSignIn(std::string accessToken);
    engine::Routine SendEmail(std::string _email);
    engine::Routine ResetPasswordWithCode(std::string code, std::string newPassword);
    engine::Routine SetDisplayName(std::string _username);
    engine::Routine LoadUserData();
    engine::Routine LoadVersusStanding();
public:
    // The profile's line for a versus record ("Versus 3-2, rating 1516": wins, losses and any draws).
    static std::string VersusLine(const services::VersusStanding& standing);
private:
    engine::Routine LoadUserDataFromFile();
    engine::Routine WriteUserData(std::string HighScore, std::string UserName, std::string UserPhoto,
                                  std::string _userId);
    engine::Routine UpdateUserData(std::string HighScore, std::string UserName);
    engine::Routine ReadHighScore();
    engine::Routine ReadSave();
    engine::Routine ScoreboardLoad();
    engine::Routine WatchLoad(std::string uid);

    // The signed-in user's record, "users" / id; none without a user or a database.
    std::optional<services::DatabaseReference> UserRecord() const;
    std::optional<std::string> UserDataFile() const;
    std::optional<std::string> UserSaveFile() const;
    std::optional<std::string> UnsentDeletionFile() const;
    // Whether a lost level's deletion that never reached the cloud is newer
    // than the cloud's save in `record`; drops the marker when it is not.
    bool UnsentDeletionWins(const services::DataSnapshot& record);
    bool HasStorage() const { return config_.files && !config_.dataFolder.empty(); }

    // The latest request of each kind whose answer the screen may show: a
    // reply to an older one (overtaken on its way back) is dropped.
    struct LatestRequests {
        uint64_t profile = 0, scoreboard = 0, highScore = 0, save = 0, watch = 0;
        bool watchLoading = false;
    };
    std::optional<proof::WatchedRun> watchRequest_;
    LatestRequests latest_;
    // Keeps the handle of a routine the player waits on.
    void TrackPlayerCall(engine::RoutineHandle call);
    std::vector<engine::RoutineHandle> playerCalls_;
    // A shared server with a verified board writes HighScore itself, from the
    // replayed proofs of runs; the client's own writes of it would be refused.
    bool verifiedScores_ = false;
    engine::Routine ScoresModeCheck();

    Config config_;
    std::unique_ptr<services::CloudServices> services_;
    std::unique_ptr<ConnectivityProbe> probe_;
    PhotoSprites photos_;
    int authListener_ = 0;
};
