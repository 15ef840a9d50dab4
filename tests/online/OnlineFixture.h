#pragma once
// The online controller with what it reaches: a start screen with the
// dialogs, texts and profile fields it reports to, the save controller, and
// the app's services, embedded on a scratch data folder or talking to a
// loopback server. Frames run at a fixed step; service answers come from
// worker threads, so waits are bounded by frames, never by wall time alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Scenes/OnlineSetup.h"
#include "Scenes/SaveSetup.h"
#include "Scenes/StartScene.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/online/ScoreElement.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/persistence/UserData.h"
#include "Scripts/start_screen/UIManagerScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Settings.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/TempFolder.h"

namespace onlinetest {

constexpr float kDt = 1.0f / 60;
inline const std::string kPassword{engine::Settings::kDefaultSavePassword};
inline constexpr const char* kMissingPhoto = "MissingPhoto";

// A probe the test steers: reachable or not, and how the GET ends.
class FakeProbe final : public ConnectivityProbe {
public:
    enum class Answer { Ok, Fail, Hang };
    FakeProbe(bool reachable, Answer answer) : reachable_(reachable), answer_(answer) {}
    bool InternetReachable() const override { return reachable_; }
    engine::Task<engine::Unit> Get(engine::MainThreadQueue& queue) override {
        engine::Task<engine::Unit> t;
        if (answer_ == Answer::Hang) return t;
        queue.Post([t, ok = answer_ == Answer::Ok] {
            if (ok)
                t.SetResult({});
            else
                t.SetError({1, "no"});
        });
        return t;
    }

private:
    bool reachable_;
    Answer answer_;
};

struct ProbeSpec {
    bool reachable = true;
    FakeProbe::Answer answer = FakeProbe::Answer::Ok;
};

class OnlineFixture : public ::testing::Test {
protected:
    OnlineFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (auto& c : name)
            if (c == '/') c = '_';
        scratch_ = std::make_unique<testsupport::TempFolder>("online-" + name);
        root_ = scratch_->path();
        folder_ = (root_ / "device").string();
        std::filesystem::create_directories(folder_);
    }
    ~OnlineFixture() override {
        engine_.reset();
        scratch_.reset();
    }

    // One run of the game on this device: a fresh engine, the start screen's
    // pieces and the online controller. `endpoint`: "embedded" or a URL.
    void Launch(ProbeSpec probe = {}, std::string endpoint = "embedded") {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
        engine::Engine& e = *engine_;
        BuildStartScreen(e);
        saves_ = &e.CreateObject("SaveManager").AddComponent<SaveManager>();
        Scenes::ConnectSaveManager(*saves_);
        saves_->Configure(files_, folder_, kPassword);

        CloudManager::Config config;
        services::CloudServicesOptions options;
        options.dataFolder = folder_;
        options.endpoint = endpoint;
        options.socialAccount = socialAccount_;
        options.embeddedArgon2Ops = 1;
        options.embeddedArgon2MemBytes = 8 * 1024;
        if (tuneOptions_) tuneOptions_(options);
        config.makeServices = [options](engine::MainThreadQueue& q) {
            return std::make_unique<services::CloudServices>(options, q);
        };
        config.makeProbe = [probe](const services::CloudServices*) {
            return std::make_unique<FakeProbe>(probe.reachable, probe.answer);
        };
        config.files = &files_;
        config.dataFolder = folder_;
        config.savePassword = kPassword;
        online_ = &Scenes::CreateOnlineManager(e, std::move(config));
        online_->_userMissingPhotoSprite = kMissingPhoto;
        Step();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine_->Step(kDt);
            if (!engine_->mainThread().Empty()) continue;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Frames until `done` holds (at most about 30 s of frames).
    // Steps frames until `done` holds. Frames are cheap and the service works
    // on its own threads (slower still under the sanitizers), so an idle frame
    // gives them a moment before the next one.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
            if (engine_->mainThread().Empty()) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }
    void Seconds(float s) { Step(static_cast<int>(s / kDt) + 1); }

    // The services settle: every request started so far has completed and
    // the routines that waited on them have run. Bounded.
    void Settle(float seconds = 1.0f) {
        for (int i = 0; i < 400; ++i) {
            Step();
            if (engine_->mainThread().Empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Seconds(seconds);
    }

    // Waits for the start-up of the controller (the dependency check and
    // the connectivity and auto sign-in checks).
    void Boot() {
        ASSERT_TRUE(RunUntil([&] { return online_->_initialized; }));
        Seconds(0.6f);
        Settle(0.1f);
    }

    CloudManager& online() { return *online_; }
    services::CloudServices& cloud() { return *online_->Services(); }
    services::FaultInjector& faults() { return cloud().Faults(); }

    // Straight to the service, for setting up records and accounts.
    template <class T>
    T Await(engine::Task<T> task) {
        EXPECT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
        EXPECT_TRUE(task.Succeeded()) << task.Error().code << " " << task.Error().message;
        return task.Succeeded() ? task.Result() : T{};
    }
    services::DataSnapshot Record(const std::string& uid) {
        return Await(cloud().Db().RootReference().Child("users").Child(uid).GetValue());
    }
    void SetRecord(const std::string& uid, nlohmann::json value) {
        Await(cloud().Db().RootReference().Child("users").Child(uid).SetValue(std::move(value)));
    }
    // An account made behind the game's back; signed out again afterwards.
    std::string MakeAccount(const std::string& email, nlohmann::json record = nullptr) {
        auto user = Await(cloud().Auth().CreateUserWithEmailAndPassword(email, "secret1"));
        if (!record.is_null()) SetRecord(user.userId, std::move(record));
        cloud().Auth().SignOut();
        // The controller heard of the sign-in, not of the sign-out (nobody told it).
        online_->user.reset();
        return user.userId;
    }

    // --- the device's files ---
    std::string Path(const std::string& name) const { return folder_ + name; }
    std::string UserDataPath(const std::string& uid) const { return *SaveFileNames::UserData(folder_, uid); }
    std::string UserSavePath(const std::string& uid) const { return *SaveFileNames::UserSave(folder_, uid); }
    void PutUserData(const std::string& uid, const UserData& data) {
        ASSERT_TRUE(files_.WriteAllText(UserDataPath(uid), data.ToSaveText(kPassword).value()));
    }
    std::optional<UserData> ReadUserData(const std::string& uid) {
        auto text = files_.ReadAllText(UserDataPath(uid));
        if (!text) return std::nullopt;
        auto d = UserData::FromSaveText(*text, kPassword);
        return d ? std::optional<UserData>(d.value()) : std::nullopt;
    }

    // --- what the start screen shows ---
    std::string Text(const engine::Ref<engine::ui::Text>& t) const { return t ? t->text : "<none>"; }
    bool Shown(const engine::ObjectRef& o) const { return o && o->activeSelf(); }
    std::string LoginWarning() const { return Text(ui_->warningLoginText); }
    std::string RegisterWarning() const { return Text(ui_->warningRegisterText); }
    std::string SocialWarning() const { return Text(ui_->SocialWarningLoginText); }
    std::string AccountWarning() const { return Text(ui_->warningAccSetText); }
    void Hide(const engine::ObjectRef& o) {
        if (o) o->SetActive(false);
    }
    void CloseDialogs() {
        for (auto* o : {&ui_->WarningUI, &ui_->SuccessUI, &ui_->SocialWarningUI, &ui_->SocialSuccessUI, &ui_->AccSetWarningUI,
                        &ui_->AccSetSuccessUI, &ui_->SuccessfulEmailUI, &ui_->SuccessfullDeleteDialog})
            Hide(*o);
        ui_->warningLoginText->text.clear();
        ui_->warningRegisterText->text.clear();
        ui_->SocialWarningLoginText->text.clear();
        ui_->warningAccSetText->text.clear();
    }
    void TypeRegisterPasswords(const std::string& password, const std::string& verify) {
        ui_->passwordRegisterField->SetText(password);
        ui_->passwordRegisterVerifyField->SetText(verify);
    }
    void Register(const std::string& email, const std::string& password, const std::string& name) {
        TypeRegisterPasswords(password, password);
        ui_->usernameRegisterField->SetText(name);
        online().RegisterStart(email, password, name);
    }
    // The scoreboard's rows, top to bottom, as "number name score".
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (engine::GameObject* row : ui_->scoreboardContent->transform().children()) {
            if (row->condemned()) continue;
            auto* el = row->GetComponent<ScoreElement>();
            out.push_back(el->numberText->text + " " + el->usernameText->text + " " + el->HighScoreText->text);
        }
        return out;
    }
    std::vector<std::string> RowPhotos() const {
        std::vector<std::string> out;
        for (engine::GameObject* row : ui_->scoreboardContent->transform().children())
            if (!row->condemned()) out.push_back(row->GetComponent<ScoreElement>()->portraitField->GetComponent<engine::ui::Image>()->sprite);
        return out;
    }

    std::unique_ptr<testsupport::TempFolder> scratch_;  // removed once the engine is gone
    std::filesystem::path root_;
    std::string folder_;
    std::string socialAccount_ = "kim";
    // Changes to the services' options of the next Launch.
    std::function<void(services::CloudServicesOptions&)> tuneOptions_;
    engine::Files files_{[](engine::LogLevel, std::string_view) {}};
    std::unique_ptr<engine::Engine> engine_;
    UIManagerScript* ui_ = nullptr;
    SaveManager* saves_ = nullptr;
    CloudManager* online_ = nullptr;

private:
    void BuildStartScreen(engine::Engine& e);
};

}  // namespace onlinetest
