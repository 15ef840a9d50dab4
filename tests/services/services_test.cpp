// The client layer as the game uses it, with one suite for both
// implementations: the embedded service and the HTTP client against a
// pillfall-cloud server on loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/services/AuthError.h"
#include "platform/services/CloudServices.h"
#include "support/TestServer.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using services::CloudServices;
namespace ae = services::auth_error;

class ServicesTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        for (auto& c : name)
            if (c == '/') c = '_';
        scratch_ = std::make_unique<testsupport::TempFolder>("services-" + name);
        folder_ = scratch_->path();
        if (GetParam() == "http")
            server_ = std::make_unique<cloudtest::TestServer>("sqlite:" + (folder_ / "server.sqlite").string(), folder_);
    }
    void TearDown() override {
        devices_.clear();
        server_.reset();
        scratch_.reset();
    }

    // One install of the game: its own data folder, the shared service.
    CloudServices& Device(const std::string& name = "device", const std::string& social = "kim", size_t threads = 4) {
        services::CloudServicesOptions o;
        o.workerThreads = threads;
        o.dataFolder = folder_ / name;
        o.endpoint = server_ ? "http://127.0.0.1:" + std::to_string(server_->port()) : "embedded";
        if (!server_) o.dataFolder = folder_ / "shared";  // embedded: the store lives with the game
        o.socialAccount = social;
        o.embeddedArgon2Ops = 1;
        o.embeddedArgon2MemBytes = 8 * 1024;
        devices_.push_back(std::make_unique<CloudServices>(o, queue_));
        return *devices_.back();
    }

    // Frames until the task completes (bounded, so a hung request fails the test).
    template <class T>
    const engine::Task<T>& Await(const engine::Task<T>& task) {
        for (int frame = 0; frame < 2000 && !task.IsCompleted(); ++frame) {
            queue_.Drain();
            if (!task.IsCompleted()) std::this_thread::sleep_for(2ms);
        }
        EXPECT_TRUE(task.IsCompleted());
        return task;
    }
    template <class T>
    T Ok(const engine::Task<T>& task) {
        Await(task);
        EXPECT_TRUE(task.Succeeded()) << task.Error().code << " " << task.Error().message;
        return task.Succeeded() ? task.Result() : T{};
    }

    std::unique_ptr<testsupport::TempFolder> scratch_;  // removed after the devices and the server are gone
    std::filesystem::path folder_;
    engine::MainThreadQueue queue_;
    std::unique_ptr<cloudtest::TestServer> server_;
    std::vector<std::unique_ptr<CloudServices>> devices_;
};

TEST_P(ServicesTest, RegistrationSignsInAndTheUserStaysSignedInAcrossRuns) {
    auto& dev = Device();
    int changes = 0;
    dev.Auth().AddStateChangedListener([&] { ++changes; });
    EXPECT_FALSE(dev.Auth().CurrentUser());
    auto user = Ok(dev.Auth().CreateUserWithEmailAndPassword("ann@example.com", "secret1"));
    EXPECT_EQ(user.email, "ann@example.com");
    ASSERT_TRUE(dev.Auth().CurrentUser());
    EXPECT_EQ(dev.Auth().CurrentUser()->userId, user.userId);
    EXPECT_EQ(changes, 1);
    Ok(dev.Auth().UpdateDisplayName("Ann"));
    EXPECT_EQ(dev.Auth().CurrentUser()->displayName, "Ann");
    EXPECT_EQ(changes, 2);
    Ok(dev.Db().RootReference().Child("users").Child(user.userId).Child("save").SetValue("NoData"));

    auto file = (server_ ? folder_ / "device" : folder_ / "shared") / "cloud-session.json";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);

    // The next run: the user is there before any request, and requests work
    // (the ID token is refreshed from the saved refresh token).
    devices_.clear();
    auto& again = Device();
    ASSERT_TRUE(again.Auth().CurrentUser());
    EXPECT_EQ(again.Auth().CurrentUser()->displayName, "Ann");
    auto save = Ok(again.Db().RootReference().Child("users").Child(user.userId).Child("save").GetValue());
    EXPECT_EQ(save.ValueText(), "NoData");

    again.Auth().SignOut();
    EXPECT_FALSE(again.Auth().CurrentUser());
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Sign-out ends the session on the service too: a refresh token copied from
// the device before it signed out no longer works. Requests run inside the
// call (no worker threads), so the sign-out's request is done when it returns.
TEST_P(ServicesTest, SignOutEndsTheSessionOnTheServiceAndLocallyWhenThatFails) {
    const auto folder = server_ ? folder_ / "device" : folder_ / "shared";
    const auto file = folder / "cloud-session.json";
    auto readFile = [&] {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    struct Row {
        const char* what;
        bool offline;
        bool copyStillWorks;
    };
    const Row rows[] = {
        {"the service is told", false, false},
        {"the service is unreachable: signed out here all the same", true, true},
    };
    for (const auto& row : rows) {
        devices_.clear();
        auto& dev = Device("device", "kim", 0);
        auto& auth = dev.Auth();
        auto signIn = row.offline ? auth.CreateUserWithEmailAndPassword("off@example.com", "secret1")
                                  : auth.CreateUserWithEmailAndPassword("on@example.com", "secret1");
        auto user = Ok(signIn);
        const std::string copied = readFile();
        ASSERT_NE(copied.find("refresh"), std::string::npos) << row.what;
        dev.Faults().SetOffline(row.offline);
        auth.SignOut();
        queue_.Drain();
        EXPECT_FALSE(auth.CurrentUser()) << row.what;
        EXPECT_FALSE(std::filesystem::exists(file)) << row.what;
        dev.Faults().SetOffline(false);

        // Another run of the game finds the copied session file.
        devices_.clear();
        { std::ofstream(file) << copied; }
        auto& again = Device("device", "kim", 0);
        ASSERT_TRUE(again.Auth().CurrentUser()) << row.what;
        auto read = Await(again.Db().RootReference().Child("users").Child(user.userId).GetValue());
        EXPECT_EQ(read.Succeeded(), row.copyStillWorks) << row.what << ": " << read.Error().message;
        EXPECT_EQ(static_cast<bool>(again.Auth().CurrentUser()), row.copyStillWorks) << row.what;
    }
}

TEST_P(ServicesTest, FailuresCarryThePublishedCodesAndFullTexts) {
    auto& dev = Device();
    Ok(dev.Auth().CreateUserWithEmailAndPassword("ann@example.com", "secret1"));
    dev.Auth().SignOut();
    struct Row {
        engine::Task<services::AuthUser> task;
        int code;
    };
    Row rows[] = {
        {dev.Auth().SignInWithEmailAndPassword("ann@example.com", "wrong!"), ae::kInvalidLoginCredentials},
        {dev.Auth().SignInWithEmailAndPassword("bob@example.com", "secret1"), ae::kInvalidLoginCredentials},
        {dev.Auth().SignInWithEmailAndPassword("", "secret1"), ae::kMissingEmail},
        {dev.Auth().CreateUserWithEmailAndPassword("ann@example.com", "secret1"), ae::kEmailAlreadyInUse},
        {dev.Auth().CreateUserWithEmailAndPassword("new@example.com", "123"), ae::kWeakPassword},
    };
    for (auto& r : rows) {
        Await(r.task);
        EXPECT_TRUE(r.task.IsFaulted());
        EXPECT_EQ(r.task.Error().code, r.code) << r.task.Error().message;
    }
    EXPECT_FALSE(dev.Auth().CurrentUser());
    // The game searches these phrases in the full text of a reset failure.
    auto bad = Await(dev.Auth().SendPasswordResetEmail("nope"));
    EXPECT_NE(bad.Error().message.find("address is badly formatted"), std::string::npos);
    // An address without an account is answered as one with: nobody learns who has one.
    Ok(dev.Auth().SendPasswordResetEmail("bob@example.com"));
    Ok(dev.Auth().SendPasswordResetEmail("ann@example.com"));
    // Operations on the current user need one.
    EXPECT_EQ(Await(dev.Auth().UpdateEmail("x@example.com")).Error().code, ae::kNoSignedInUser);
}

TEST_P(ServicesTest, DatabaseReadsWritesOrdersAndGuardsRecords) {
    auto& dev = Device();
    auto bob = Ok(dev.Auth().CreateUserWithEmailAndPassword("bob@example.com", "secret1"));
    auto users = dev.Db().RootReference().Child("users");
    Ok(users.Child(bob.userId).SetValue({{"username", "bob"}, {"HighScore", 20}, {"save", "BOB"}}));
    dev.Auth().SignOut();
    auto ann = Ok(dev.Auth().CreateUserWithEmailAndPassword("ann@example.com", "secret1"));
    auto me = users.Child(ann.userId);
    Ok(me.Child("username").SetValue("ann"));
    Ok(me.Child("HighScore").SetValue(10));

    auto record = Ok(me.GetValue());
    EXPECT_EQ(record.Child("HighScore").ValueText(), "10");
    EXPECT_FALSE(Ok(me.Child("save").GetValue()).Exists());

    auto ordered = Ok(users.OrderByChild("HighScore").GetValue());
    ASSERT_EQ(ordered.ChildrenCount(), 2u);
    EXPECT_EQ(ordered.Children()[0].Key(), ann.userId);
    EXPECT_EQ(ordered.Children()[1].Child("username").ValueText(), "bob");
    EXPECT_FALSE(ordered.Children()[1].HasChild("save"));

    auto board = Ok(dev.Db().GetScoreboard("HighScore", 10, ann.userId));
    EXPECT_EQ(board.count, 2);
    ASSERT_EQ(board.top.size(), 2u);
    EXPECT_EQ(board.top[0].key, bob.userId);
    ASSERT_TRUE(board.user);
    EXPECT_EQ(board.user->position, 2);

    auto theirs = Await(users.Child(bob.userId).Child("save").GetValue());
    EXPECT_EQ(theirs.Error().code, services::db_error::kPermissionDenied);
    EXPECT_EQ(Await(users.Child(bob.userId).Child("save").SetValue("x")).Error().code,
              services::db_error::kPermissionDenied);
    EXPECT_EQ(Await(me.Child("a.b").SetValue(1)).Error().code, services::db_error::kInvalidPath);
    Ok(me.RemoveValue());
    EXPECT_FALSE(Ok(me.GetValue()).Exists());
}

TEST_P(ServicesTest, SocialKitLogsInFetchesThePictureAndSignsIn) {
    auto& dev = Device("device", "kim");
    auto& kit = dev.Social();
    auto early = Ok(kit.LogInWithReadPermissions({"public_profile"}));
    EXPECT_FALSE(early.error.empty());  // not initialised yet
    Ok(kit.Init());
    EXPECT_TRUE(kit.IsInitialized());
    auto login = Ok(kit.LogInWithReadPermissions({"public_profile"}));
    ASSERT_TRUE(login.error.empty()) << login.error;
    ASSERT_TRUE(kit.IsLoggedIn());
    auto pic = Ok(kit.GraphRequest("me/picture?type=square&height=128&width=128"));
    ASSERT_TRUE(pic.error.empty()) << pic.error;
    EXPECT_EQ(pic.contentType, "image/jpeg");
    ASSERT_GT(pic.bytes.size(), 100u);
    EXPECT_EQ(pic.bytes[0], 0xff);
    EXPECT_EQ(pic.bytes[1], 0xd8);
    EXPECT_FALSE(Ok(kit.GraphRequest("../accounts:delete")).error.empty());

    auto user = Ok(dev.Auth().SignInWithCredential(services::SocialCredential::FromAccessToken(kit.CurrentAccessToken()->tokenString)));
    EXPECT_EQ(user.email, "");
    EXPECT_EQ(user.displayName, "kim");
    EXPECT_EQ(user.providerId, "social");
    EXPECT_EQ(Await(dev.Auth().SignInWithCredential(services::SocialCredential::FromAccessToken("forged"))).Error().code,
              ae::kInvalidCredential);
}

TEST_P(ServicesTest, InjectedFaultsFailCancelOrHang) {
    auto& dev = Device();
    auto& faults = dev.Faults();
    faults.Inject("auth.signIn", services::Fault::Fail(ae::kTooManyRequests, "slow down"));
    auto failed = Await(dev.Auth().SignInWithEmailAndPassword("a@example.com", "secret1"));
    EXPECT_EQ(failed.Error().code, ae::kTooManyRequests);
    EXPECT_EQ(failed.Error().message, "slow down");

    auto user = Ok(dev.Auth().CreateUserWithEmailAndPassword("ann@example.com", "secret1"));
    auto ref = dev.Db().RootReference().Child("users").Child(user.userId).Child("save");
    faults.Inject("db.", services::Fault::Cancel());
    EXPECT_TRUE(Await(ref.SetValue("x")).IsCanceled());

    faults.Inject("db.set", services::Fault::Hang());
    auto hung = ref.SetValue("never");
    for (int frame = 0; frame < 20; ++frame) {
        queue_.Drain();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(hung.IsCompleted());
    EXPECT_FALSE(Ok(ref.GetValue()).Exists());  // the hung write was never sent

    faults.SetOffline(true);
    auto offline = Await(ref.GetValue());
    EXPECT_EQ(offline.Error().code, 1);
    EXPECT_NE(offline.Error().message.find("network error"), std::string::npos);
    faults.SetOffline(false);
    Ok(ref.SetValue("back"));
}

TEST_P(ServicesTest, TasksCompleteOnlyWhenTheMainLoopDrains) {
    auto& dev = Device();
    auto task = dev.Auth().CreateUserWithEmailAndPassword("ann@example.com", "secret1");
    for (int i = 0; i < 2000 && queue_.Empty(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(queue_.Empty());
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_FALSE(dev.Auth().CurrentUser());
    queue_.Drain();
    EXPECT_TRUE(task.Succeeded());
    EXPECT_TRUE(dev.Auth().CurrentUser());
}

TEST_P(ServicesTest, ASessionEndedElsewhereSignsThisDeviceOut) {
    auto& a = Device("a");
    auto user = Ok(a.Auth().CreateUserWithEmailAndPassword("ann@example.com", "secret1"));
    auto& b = Device("b");
    if (!server_) {
        // Embedded devices share one folder, so "b" restored the same session, which its
        // sign-out ends for "a" too; both sign in afresh.
        b.Auth().SignOut();
        Ok(a.Auth().SignInWithEmailAndPassword("ann@example.com", "secret1"));
    }
    Ok(b.Auth().SignInWithEmailAndPassword("ann@example.com", "secret1"));
    int changes = 0;
    b.Auth().AddStateChangedListener([&] { ++changes; });
    Ok(a.Auth().UpdatePassword("secret2"));  // ends every other session
    // Embedded, each device runs a service of its own on the one store: b's
    // learns of ended sessions within a second of them.
    if (!server_) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    auto read = Await(b.Db().RootReference().Child("users").Child(user.userId).GetValue());
    EXPECT_EQ(read.Error().code, ae::kInvalidUserToken);
    queue_.Drain();
    EXPECT_FALSE(b.Auth().CurrentUser());
    EXPECT_EQ(changes, 1);
    // The device that changed it keeps working with its new tokens.
    Ok(a.Db().RootReference().Child("users").Child(user.userId).Child("save").SetValue("ok"));
}

TEST_P(ServicesTest, DeletingTheUserSignsOutAndAJunkSessionFileIsIgnored) {
    auto& dev = Device();
    Ok(dev.Auth().CreateUserWithEmailAndPassword("ann@example.com", "secret1"));
    Ok(dev.Auth().DeleteUser());
    EXPECT_FALSE(dev.Auth().CurrentUser());
    devices_.clear();
    auto dir = server_ ? folder_ / "device" : folder_ / "shared";
    for (const char* junk : {"{not json", "[]", "{\"endpoint\": 5}", "{\"endpoint\":\"elsewhere\",\"userId\":\"u\",\"refreshToken\":\"t\"}"}) {
        std::ofstream(dir / "cloud-session.json") << junk;
        auto& d = Device();
        EXPECT_FALSE(d.Auth().CurrentUser()) << junk;
        devices_.clear();
    }
}

std::string ClientName(const ::testing::TestParamInfo<std::string>& p) { return p.param; }
// The embedded service keeps the open board; a shared server's verified board
// hands out seeds and takes proofs, and refuses the client's own HighScore.
TEST_P(ServicesTest, RunsOnAVerifiedBoardAndNoneOnAnOpenOne) {
    if (server_) {
        cloud::CloudOptions o = cloudtest::TestServer::Cheap();
        o.scores = cloud::ScoreMode::Verified;
        server_.reset();
        server_ = std::make_unique<cloudtest::TestServer>("sqlite:" + (folder_ / "verified.sqlite").string(), folder_, o);
    }
    auto& dev = Device();
    Ok(dev.Auth().CreateUserWithEmailAndPassword("run@example.com", "secret1"));
    const std::string uid = dev.Auth().CurrentUser()->userId;
    const std::string mode = Ok(dev.Db().GetScoresMode());
    if (!server_) {
        EXPECT_EQ(mode, "open");
        EXPECT_EQ(Await(dev.Db().StartRun()).Error().code, 1);
        Ok(dev.Db().RootReference().Child("users").Child(uid).Child("HighScore").SetValue(120));
        return;
    }
    EXPECT_EQ(mode, "verified");
    const services::RunLevelSeed first = Ok(dev.Db().StartRun());
    EXPECT_EQ(first.level, 1);
    EXPECT_FALSE(first.runId.empty());
    const services::RunLevelSeed resumed = Ok(dev.Db().StartRunLevel(first.runId, 1));
    EXPECT_EQ(resumed.runId, first.runId);
    EXPECT_EQ(resumed.seed, first.seed);  // one field per level: asking again gets the same
    // The service reads a proof's header when it takes it: garbage is refused as an invalid value.
    EXPECT_EQ(Await(dev.Db().SubmitProof(first.runId, 1, "AAAA")).Error().code, services::db_error::kInvalidValue);
    EXPECT_EQ(Await(dev.Db().RootReference().Child("users").Child(uid).Child("HighScore").SetValue(120)).Error().code,
              services::db_error::kPermissionDenied);
}

// A match ticket is the server's address and a token the service takes for
// the signed-in player; never one without a user, and none from the embedded
// service (a match needs other players). The versus standing reads the board.
TEST_P(ServicesTest, AMatchTicketNeedsAServerAndASignedInPlayer) {
    auto& dev = Device();
    const auto signedOut = Await(dev.Ticket());
    EXPECT_FALSE(signedOut.Succeeded());
    auto user = Ok(dev.Auth().CreateUserWithEmailAndPassword("ann@example.com", "secret1"));
    const auto ticket = Await(dev.Ticket());
    const services::VersusStanding standing = Ok(dev.Db().GetVersusStanding(user.userId));
    EXPECT_FALSE(standing.rated);  // no match played
    if (!server_) {
        ASSERT_FALSE(ticket.Succeeded());
        EXPECT_EQ(ticket.Error().message, "Online versus plays through a server: start the game with --cloud URL.");
        return;
    }
    EXPECT_EQ(signedOut.Error().code, ae::kNoSignedInUser);
    ASSERT_TRUE(ticket.Succeeded()) << ticket.Error().message;
    EXPECT_EQ(ticket.Result().url, "http://127.0.0.1:" + std::to_string(server_->port()));
    // The service knows the token as the player's.
    const cloudtest::Answer me = server_->Call("GET", "/v1/scoreboard?board=versus", "", ticket.Result().token);
    EXPECT_EQ(me.status, 200) << me.raw;
    dev.Auth().SignOut();
    EXPECT_FALSE(Await(dev.Ticket()).Succeeded());
}

INSTANTIATE_TEST_SUITE_P(Clients, ServicesTest, ::testing::Values("embedded", "http"), ClientName);

TEST(OfflineServices, EveryRequestFailsAsANetworkFailure) {
    engine::MainThreadQueue queue;
    const testsupport::TempFolder scratch("services-off");
    const auto dir = std::filesystem::path(scratch.path()) / "data";  // not made yet, as on a first start
    services::CloudServicesOptions o;
    o.dataFolder = dir;
    o.endpoint = "off";
    services::CloudServices off(o, queue);
    auto t = off.Auth().SignInWithEmailAndPassword("a@example.com", "secret1");
    while (!t.IsCompleted()) {
        queue.Drain();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(t.Error().code, 1);
    o.endpoint = "gopher://x";
    services::CloudServices bad(o, queue);
    EXPECT_FALSE(bad.StartupError().empty());
    // A verified board with no verifier to run would take no score: offline, saying why.
    o.endpoint = "embedded";
    o.embeddedVerifier = dir / "no-such-verifier";
    services::CloudServices unverifiable(o, queue);
    EXPECT_NE(unverifiable.StartupError().find("verified board cannot start: no verifier program at"), std::string::npos)
        << unverifiable.StartupError();
}

// The embedded store (e-mails, password hashes, token hashes) is the
// owner's alone: made so in a fresh data folder, and tightened when an
// earlier run left it readable.
TEST(EmbeddedStore, IsReadableByItsOwnerOnly) {
    const mode_t oldMask = ::umask(022);
    const testsupport::TempFolder scratch("services-store");
    const auto dir = std::filesystem::path(scratch.path()) / "data";
    auto modeOf = [](const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    const struct {
        const char* what;
        std::function<void()> before;
    } cases[] = {
        {"a fresh data folder", [&] { std::filesystem::create_directories(dir); }},
        {"left readable by an earlier run",
         [&] {
             std::filesystem::create_directories(dir / "cloud" / "outbox");
             std::ofstream(dir / "cloud" / "cloud.sqlite").flush();
             std::ofstream(dir / "cloud" / "cloud.sqlite-wal").flush();
             ::chmod((dir / "cloud").c_str(), 0755);
             ::chmod((dir / "cloud" / "cloud.sqlite").c_str(), 0644);
             ::chmod((dir / "cloud" / "cloud.sqlite-wal").c_str(), 0666);
             ::chmod((dir / "cloud" / "outbox").c_str(), 0755);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        c.before();
        engine::MainThreadQueue queue;
        services::CloudServicesOptions o;
        o.dataFolder = dir;
        o.embeddedArgon2Ops = 1;
        o.embeddedArgon2MemBytes = 8 * 1024;
        {
            services::CloudServices cloud(o, queue);
            ASSERT_EQ(cloud.StartupError(), "");
            auto t = cloud.Auth().CreateUserWithEmailAndPassword("a@example.com", "secret1");
            while (!t.IsCompleted()) {
                queue.Drain();
                std::this_thread::sleep_for(1ms);
            }
            EXPECT_TRUE(t.Succeeded());
            EXPECT_EQ(modeOf(dir / "cloud"), 0700);
            EXPECT_EQ(modeOf(dir / "cloud" / "cloud.sqlite"), 0600);
            for (const char* journal : {"cloud.sqlite-wal", "cloud.sqlite-shm"}) {
                if (std::filesystem::exists(dir / "cloud" / journal)) {
                    EXPECT_EQ(modeOf(dir / "cloud" / journal), 0600) << journal;
                }
            }
            if (std::filesystem::exists(dir / "cloud" / "outbox")) {
                EXPECT_EQ(modeOf(dir / "cloud" / "outbox"), 0700);
            }
        }
    }
    ::umask(oldMask);
}

}  // namespace
