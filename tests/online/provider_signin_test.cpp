// The game's social sign-in through an OpenID Connect provider, headless:
// a pillfall-cloud server on loopback with our test issuer as its provider,
// and a stand-in for the browser that follows the authorization address and
// its redirect back to the game's loopback port.
#include <httplib.h>

#include "OnlineFixture.h"
#include "Scenes/OnlineSetup.h"
#include "cloud/ops/AdminTool.h"
#include "platform/engine/ui/Button.h"
#include "support/TestIssuer.h"
#include "support/TestServer.h"

namespace onlinetest {
namespace {

class ProviderSignIn : public OnlineFixture {
protected:
    ProviderSignIn()
        : issuer_([this] { return server_ ? server_->clock().NowMs() : start_.NowMs(); }) {
        auto o = cloudtest::TestServer::Cheap();
        o.demoSocial = false;
        o.oidcProviders.push_back({"example", issuer_.url(), issuer_.clientId(), ""});
        server_ = std::make_unique<cloudtest::TestServer>("sqlite:" + (root_ / "server.sqlite").string(), root_, o);
        tuneOptions_ = [this](services::CloudServicesOptions& options) {
            options.openUrl = [this](const std::string& url, std::string&) {
                if (!browserAway_) browsers_.emplace_back([url] { FollowLikeABrowser(url); });
                return true;
            };
        };
    }
    ~ProviderSignIn() override {
        for (auto& b : browsers_) b.join();
        engine_.reset();
        server_.reset();
    }
    void SetUp() override {
        Launch({}, "http://127.0.0.1:" + std::to_string(server_->port()));
        Boot();
        social_ = &engine_->CreateObject("SocialManager").AddComponent<SocialManager>();
        ASSERT_TRUE(RunUntil([&] { return cloud().Social().IsInitialized(); }));
        Step(2);
    }
    static void FollowLikeABrowser(const std::string& url) {
        auto split = [](const std::string& u) {
            auto path = u.find('/', u.find("://") + 3);
            return std::make_pair(u.substr(0, path), u.substr(path));
        };
        auto [base, path] = split(url);
        httplib::Client issuer(base);
        auto res = issuer.Get(path);
        if (!res || res->status != 302) return;
        auto [back, backPath] = split(res->get_header_value("Location"));
        httplib::Client(back).Get(backPath);
    }
    void SignInThroughTheKit() {
        CloseDialogs();
        social_->SocialSignIn();
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SocialSuccessUI) || Shown(ui_->SocialWarningUI); }));
        Settle();
    }

    cloud::ManualClock start_;
    cloudtest::TestIssuer issuer_;
    std::unique_ptr<cloudtest::TestServer> server_;
    std::vector<std::thread> browsers_;
    bool browserAway_ = false;
    SocialManager* social_ = nullptr;
};

TEST_F(ProviderSignIn, TheProviderFillsTheNameAndPhotoOfANewAccount) {
    SignInThroughTheKit();
    ASSERT_TRUE(Shown(ui_->SocialSuccessUI)) << SocialWarning();
    ASSERT_TRUE(online().user);
    EXPECT_TRUE(online()._isSocialUser);
    const std::string uid = online().user->UserId;
    auto record = Record(uid);
    EXPECT_EQ(record.Child("username").ValueText(), "Test Player");
    EXPECT_EQ(record.Child("HighScore").ValueText(), "0");
    EXPECT_EQ(record.Child("save").ValueText(), "NoData");
    EXPECT_TRUE(record.HasChild("photo"));
    EXPECT_TRUE(online()._tempUserPhoto);

    // Signed out and in again: the same account, its record as it was.
    SetRecord(uid, {{"username", "Tess"}, {"HighScore", 44}, {"save", "SAVE"}});
    online().SignOut();
    SignInThroughTheKit();
    ASSERT_TRUE(online().user);
    EXPECT_EQ(online().user->UserId, uid);
    EXPECT_EQ(Record(uid).Child("username").ValueText(), "Tess");
    EXPECT_EQ(Record(uid).Child("HighScore").ValueText(), "44");
}

TEST_F(ProviderSignIn, ARefusalACancelOrADownProviderSignsNobodyIn) {
    issuer_.refuseConsent = true;
    SignInThroughTheKit();
    EXPECT_EQ(SocialWarning(), "The sign-in was refused at the provider.");
    EXPECT_FALSE(online().user);
    issuer_.refuseConsent = false;

    // The browser never comes back; the spinner's Cancel ends the wait.
    browserAway_ = true;
    CloseDialogs();
    social_->SocialSignIn();
    ASSERT_TRUE(RunUntil([&] { return social_->LoginCancellable(); }));
    Step(5);
    EXPECT_FALSE(Shown(ui_->SocialWarningUI));
    social_->CancelLogin();
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SocialWarningUI); }));
    EXPECT_EQ(SocialWarning(), "Error!");
    EXPECT_FALSE(online().user);
    browserAway_ = false;

    // The provider goes down between the game's start and the sign-in: the
    // service no longer has its keys or address once they run out.
    issuer_.down = true;
    server_->clock().Advance(25 * 60 * 60 * 1000);
    SignInThroughTheKit();
    EXPECT_EQ(SocialWarning(), "The sign-in provider cannot be reached now. Try again later.");
    EXPECT_FALSE(online().user);

    // Back again: the next sign-in goes through (the service asks again after a pause).
    issuer_.down = false;
    server_->clock().Advance(11 * 1000);
    SignInThroughTheKit();
    EXPECT_TRUE(Shown(ui_->SocialSuccessUI)) << SocialWarning();
    EXPECT_TRUE(online().user);
}

// Refusals the player can act on: the provider's address already has an
// account made with a password, or the operator has barred the account.
TEST_F(ProviderSignIn, AnAddressWithAPasswordAccountOrABarSaysWhatToDo) {
    Register(issuer_.user.email, "secret1", "Pat");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    online().SignOut();
    SignInThroughTheKit();
    EXPECT_EQ(SocialWarning(),
              "This e-mail has an account already: sign in with your password, then link this sign-in in its "
              "Account settings");
    EXPECT_FALSE(online().user);

    issuer_.user.emailVerified = false;  // an address not vouched for makes an account of its own
    SignInThroughTheKit();
    ASSERT_TRUE(online().user) << SocialWarning();
    const std::string uid = online().user->UserId;
    online().SignOut();
    ASSERT_TRUE(cloud::AdminTool(server_->service().database(), server_->clock(), "test-operator").Bar(uid).ok);
    SignInThroughTheKit();
    EXPECT_EQ(SocialWarning(), "This account is barred");
    EXPECT_FALSE(online().user);
}

// A player with a password account adds the provider to it from the account
// settings; the provider then signs in to that account. A provider account
// that is another player's cannot be added.
TEST_F(ProviderSignIn, APasswordAccountLinksTheProviderFromItsSettings) {
    const auto link = [this] {
        CloseDialogs();
        social_->SocialLink();
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->AccSetSuccessUI) || Shown(ui_->AccSetWarningUI); }));
        Settle();
    };
    Register(issuer_.user.email, "secret1", "Pat");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    const std::string uid = online().user->UserId;
    link();
    ASSERT_TRUE(Shown(ui_->AccSetSuccessUI)) << AccountWarning();
    EXPECT_FALSE(Shown(ui_->SocialSuccessUI));
    ASSERT_TRUE(online().user);
    EXPECT_EQ(online().user->UserId, uid);
    EXPECT_FALSE(online()._isSocialUser);
    // The account's new session works: a write after the link goes through.
    online().UpdateHighScore(77);
    Settle();
    EXPECT_EQ(Record(uid).Child("HighScore").ValueText(), "77");

    online().SignOut();
    SignInThroughTheKit();
    ASSERT_TRUE(Shown(ui_->SocialSuccessUI)) << SocialWarning();
    EXPECT_EQ(online().user->UserId, uid);
    EXPECT_EQ(Record(uid).Child("username").ValueText(), "Pat");

    online().SignOut();
    Register("other@example.com", "secret1", "Ray");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    const std::string other = online().user->UserId;
    link();
    EXPECT_EQ(AccountWarning(), "This social account already belongs to another player.");
    EXPECT_EQ(online().user->UserId, other);

    // Given up at the consent screen: nothing is linked and the dialog says so.
    issuer_.refuseConsent = true;
    link();
    EXPECT_EQ(AccountWarning(), "The sign-in was refused at the provider.");
    EXPECT_FALSE(Shown(ui_->SocialWarningUI));
    EXPECT_EQ(online().user->UserId, other);
}

// Down when the game started: no provider to offer then, but the login asks
// again and goes through once the provider is back.
TEST_F(ProviderSignIn, AProviderDownAtTheStartIsAskedForAgainAtTheLogin) {
    issuer_.down = true;
    server_->clock().Advance(25 * 60 * 60 * 1000);
    Launch({}, "http://127.0.0.1:" + std::to_string(server_->port()));
    Boot();
    social_ = &engine_->CreateObject("SocialManager").AddComponent<SocialManager>();
    ASSERT_TRUE(RunUntil([&] { return cloud().Social().IsInitialized(); }));
    SignInThroughTheKit();
    EXPECT_EQ(SocialWarning(), "The sign-in provider cannot be reached now. Try again later.");
    issuer_.down = false;
    server_->clock().Advance(11 * 1000);
    SignInThroughTheKit();
    EXPECT_TRUE(Shown(ui_->SocialSuccessUI)) << SocialWarning();
    EXPECT_TRUE(online().user);
}

// Two providers: the login screen offers both, and the one picked signs in.
class TwoProviders : public ProviderSignIn {
protected:
    TwoProviders() : second_([this] { return server_ ? server_->clock().NowMs() : start_.NowMs(); }) {
        second_.user.subject = "second-1";
        second_.user.name = "Second Player";
        auto o = cloudtest::TestServer::Cheap();
        o.demoSocial = false;
        o.oidcProviders.push_back({"example", issuer_.url(), issuer_.clientId(), ""});
        o.oidcProviders.push_back({"other", second_.url(), second_.clientId(), ""});
        server_.reset();
        server_ = std::make_unique<cloudtest::TestServer>("sqlite:" + (root_ / "two.sqlite").string(), root_, o);
    }
    cloudtest::TestIssuer second_;
};

TEST_F(TwoProviders, TheLoginScreenOffersEachAndThePickedOneSignsIn) {
    EXPECT_EQ(cloud().Social().ProviderNames(), (std::vector<std::string>{"example", "other"}));
    social_->showLoginScreen = [](engine::Engine& e) { return Scenes::BuildSocialLoginScreen(e); };
    CloseDialogs();
    social_->SocialSignIn();
    EXPECT_FALSE(engine_->Find("ContinueButton"));
    ASSERT_TRUE(engine_->Find("ContinueWith_example"));
    engine::GameObject* other = engine_->Find("ContinueWith_other");
    ASSERT_TRUE(other);
    other->GetComponent<engine::ui::Button>()->OnPointerClick();
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SocialSuccessUI) || Shown(ui_->SocialWarningUI); }));
    Settle();
    ASSERT_TRUE(Shown(ui_->SocialSuccessUI)) << SocialWarning();
    EXPECT_EQ(Record(online().user->UserId).Child("username").ValueText(), "Second Player");
}

}  // namespace
}  // namespace onlinetest
