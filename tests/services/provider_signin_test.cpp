// The social kit against a service with an OpenID Connect provider (our test
// issuer), over HTTP on loopback: the browser's part is played by a stand-in
// that follows the authorization address and its redirect back to the game.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/services/AuthError.h"
#include "platform/services/CloudServices.h"
#include "platform/services/client/OidcCredential.h"
#include "support/TestIssuer.h"
#include "support/TestServer.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
namespace ae = services::auth_error;

// Runs the social sign-in from end to end over loopback. The fixture starts an issuer, a server
// configured with it as provider and a client whose URL opener is replaced by threads that fetch
// pages as a browser would. A login hands its authorization address to that opener, a thread
// carries the answer back to the redirect address, and the login task completes while Await drains
// the main-thread queue. The resulting token text then goes to Auth() for the service to accept or
// refuse. Tests must set browserAway_, craftedReturn_ and askForIconFirst_ before starting a
// login, because the opener reads them when called.
std::string Param(const std::string& url, const std::string& name) {
    // The separator is part of the search, so only a whole parameter name matches: "state" is not
    // found inside "xstate=".
    auto at = url.find("&" + name + "=");
    if (at == std::string::npos) at = url.find("?" + name + "=");
    if (at == std::string::npos) return "";
    // Skips the separator, the name and the "=": for "&state=" that is 5 + 2 = 7 characters.
    at += name.size() + 2;
    std::string v = url.substr(at, url.find('&', at) - at), out;
    for (size_t i = 0; i < v.size(); ++i) {
        // Decodes "%3A" to ":". A "%" with fewer than two characters after it is copied as it
        // stands, and so is a "+".
        if (v[i] == '%' && i + 2 < v.size()) {
            out += static_cast<char>(std::stoi(v.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += v[i];
        }
    }
    return out;
}

class ProviderSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<testsupport::TempFolder>(
            std::string("services-provider-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder_ = scratch_->path();
        // The issuer has to exist before the server, whose options need its URL, yet it should
        // tell the server's time. So the clock looks up server_ on each call and falls back to
        // start_ until there is one.
        issuer_ = std::make_unique<cloudtest::TestIssuer>([this] { return server_ ? server_->clock().NowMs() : start_.NowMs(); });
        auto o = cloudtest::TestServer::Cheap();
        o.demoSocial = false;
        o.oidcProviders.push_back({"example", issuer_->url(), issuer_->clientId(), ""});
        server_ = std::make_unique<cloudtest::TestServer>("sqlite:" + (folder_ / "server.sqlite").string(), folder_, o);
        services::CloudServicesOptions d;
        d.dataFolder = folder_ / "device";
        d.endpoint = "http://127.0.0.1:" + std::to_string(server_->port());
        // The page fetches run on threads, so the caller is not held up until its own return
        // address has been served.
        d.openUrl = [this](const std::string& url, std::string&) {
            opened_.push_back(url);
            // Reports the browser as opened although nothing will ever come back, which leaves the
            // login pending until it is cancelled.
            if (browserAway_) return true;
            if (!craftedReturn_.empty()) {
                std::string query = craftedReturn_;
                // The search is case-sensitive, so in "state=STATE" only the value is replaced and
                // the key stays.
                if (auto at = query.find("STATE"); at != std::string::npos) query.replace(at, 5, Param(url, "state"));
                const std::string back = Param(url, "redirect_uri");
                const bool icon = askForIconFirst_;
                // Captures copies, since the thread outlives this call and its locals.
                browsers_.emplace_back([back, query, icon] {
                    const auto path = back.find('/', back.find("://") + 3);
                    httplib::Client game(back.substr(0, path));
                    if (icon) game.Get("/favicon.ico");
                    game.Get(back.substr(path) + "?" + query);
                });
                return true;
            }
            // Follows the address as a browser would: to the issuer, then back where it redirects.
            browsers_.emplace_back([url] {
                auto split = [](const std::string& u) {
                    auto host = u.find("://") + 3;
                    auto path = u.find('/', host);
                    return std::make_pair(u.substr(0, path), u.substr(path));
                };
                auto [base, path] = split(url);
                httplib::Client issuer(base);
                auto res = issuer.Get(path);
                // httplib does not follow redirects by default, so the 302 is visible here. On
                // anything else the thread just ends, and the login fails the test through Await's
                // bound.
                if (!res || res->status != 302) return;
                auto [back, backPath] = split(res->get_header_value("Location"));
                httplib::Client game(back);
                game.Get(backPath);
            });
            return true;
        };
        device_ = std::make_unique<services::CloudServices>(d, queue_);
    }
    void TearDown() override {
        // Joined first, while the issuer and the game's port can still answer; destroying a
        // joinable thread would end the process. The folder goes last because the server's
        // database and the device's data are in it.
        for (auto& b : browsers_) b.join();
        device_.reset();
        server_.reset();
        issuer_.reset();
        scratch_.reset();
    }

    // Plays the main loop for at most 2000 frames, at least 4 seconds of sleep, so a hung login
    // fails instead of blocking. It returns its own argument: a caller passing a temporary must
    // copy what it needs within the same expression.
    template <class T>
    const engine::Task<T>& Await(const engine::Task<T>& task, const std::function<void(int)>& eachFrame = {}) {
        for (int frame = 0; frame < 2000 && !task.IsCompleted(); ++frame) {
            if (eachFrame) eachFrame(frame);
            queue_.Drain();
            if (!task.IsCompleted()) std::this_thread::sleep_for(2ms);
        }
        EXPECT_TRUE(task.IsCompleted());
        return task;
    }

    cloud::ManualClock start_;
    std::unique_ptr<testsupport::TempFolder> scratch_;
    std::filesystem::path folder_;
    engine::MainThreadQueue queue_;
    std::unique_ptr<cloudtest::TestIssuer> issuer_;
    std::unique_ptr<cloudtest::TestServer> server_;
    std::unique_ptr<services::CloudServices> device_;
    std::vector<std::string> opened_;
    std::vector<std::thread> browsers_;
    bool browserAway_ = false;
    // Set: the stand-in browser goes straight back with this query (STATE stands for the sign-in's state).
    std::string craftedReturn_;
    bool askForIconFirst_ = false;
};



TEST_F(ProviderSignInTest, TheBrowserComesBackWithACodeThatSignsInWithNameAndPicture) {
    auto& kit = device_->Social();
    Await(kit.Init());
    ASSERT_TRUE(kit.IsInitialized());
    auto login = Await(kit.LogInWithReadPermissions({"public_profile"})).Result();
    ASSERT_TRUE(login.error.empty()) << login.error;
    ASSERT_TRUE(login.accessToken);
    ASSERT_EQ(opened_.size(), 1u);
    // The address: the issuer's, PKCE and a loopback return on a port of the game's.
    const std::string& url = opened_[0];
    // rfind with position 0 can only match at the start, which makes this a prefix test.
    EXPECT_EQ(url.rfind(issuer_->url() + "/authorize?", 0), 0u) << url;
    EXPECT_NE(url.find("code_challenge_method=S256"), std::string::npos);
    EXPECT_NE(url.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos);
    EXPECT_NE(url.find("nonce="), std::string::npos);
    // The token text carries the authorization code and its PKCE verifier, packed for the service.
    auto credential = services::OidcCredential::FromTokenText(login.accessToken->tokenString);
    ASSERT_TRUE(credential);
    EXPECT_EQ(url.find(credential->codeVerifier), std::string::npos);  // only its challenge goes out

    auto user = Await(device_->Auth().SignInWithCredential(
        services::SocialCredential::FromAccessToken(login.accessToken->tokenString)));
    ASSERT_TRUE(user.Succeeded()) << user.Error().message;
    EXPECT_EQ(user.Result().displayName, "Test Player");
    EXPECT_EQ(user.Result().providerId, "social");
    auto pic = Await(kit.GraphRequest("me/picture?type=square&height=128&width=128")).Result();
    ASSERT_TRUE(pic.error.empty()) << pic.error;
    ASSERT_GT(pic.bytes.size(), 100u);
    EXPECT_EQ(pic.bytes[0], 0xff);
    EXPECT_EQ(pic.bytes[1], 0xd8);

    // The same code once more is refused by the service.
    auto replay = Await(device_->Auth().SignInWithCredential(
        services::SocialCredential::FromAccessToken(login.accessToken->tokenString)));
    ASSERT_FALSE(replay.Succeeded());
    EXPECT_EQ(replay.Error().code, ae::kInvalidCredential);
}

TEST_F(ProviderSignInTest, ARefusedConsentOrACancelEndsTheLoginWithNobodyLoggedIn) {
    auto& kit = device_->Social();
    Await(kit.Init());
    issuer_->refuseConsent = true;
    auto refused = Await(kit.LogInWithReadPermissions({"public_profile"})).Result();
    EXPECT_EQ(refused.error, "The sign-in was refused at the provider.");
    EXPECT_FALSE(kit.IsLoggedIn());

    // The browser never comes back: the player's Cancel ends the wait.
    browserAway_ = true;
    // Not awaited here, because the cancel has to arrive while the login is still pending.
    auto waiting = kit.LogInWithReadPermissions({"public_profile"});
    auto cancelled = Await(waiting, [&](int frame) {
        if (frame == 20) kit.CancelLogin();
    }).Result();
    // A cancel is told by its flag with an empty error, which sets it apart from the refusal
    // above.
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.error.empty());
    EXPECT_FALSE(kit.IsLoggedIn());
}

// What comes back to the game's port is checked before anything goes to the service.
TEST_F(ProviderSignInTest, TheReturnIsCheckedBeforeItIsUsed) {
    auto& kit = device_->Social();
    Await(kit.Init());
    // A missing state gets the same answer as a foreign one, even with a code present. The
    // provider's error text is stripped of markup characters: "<b>bold</b>" is shown as "bboldb".
    const struct {
        const char* query;
        const char* error;  // nullptr: a good login
    } rows[] = {
        {"code=abc&state=someone-elses", "The sign-in's answer does not belong to this sign-in."},
        {"code=abc", "The sign-in's answer does not belong to this sign-in."},
        {"error=server_error&state=STATE", "The provider ended the sign-in (server_error)."},
        {"error=%3Cb%3Ebold%3C%2Fb%3E&state=STATE", "The provider ended the sign-in (bboldb)."},
        {"state=STATE", "The provider sent no sign-in code."},
        {"code=a%2Bb&state=STATE", nullptr},
    };
    // All rows share one kit, so a rejected return must also leave it ready for the next login.
    for (const auto& r : rows) {
        craftedReturn_ = r.query;
        askForIconFirst_ = r.error == nullptr;  // a browser's icon request first: not the return
        auto login = Await(kit.LogInWithReadPermissions({"public_profile"})).Result();
        if (r.error) {
            EXPECT_EQ(login.error, r.error) << r.query;
            continue;
        }
        ASSERT_TRUE(login.error.empty()) << r.query << ": " << login.error;
        auto credential = services::OidcCredential::FromTokenText(login.accessToken->tokenString);
        ASSERT_TRUE(credential);
        // "%2B" is decoded exactly once, and the resulting "+" is not turned into a space. The
        // invented code gets this far because the test never hands it to the service.
        EXPECT_EQ(credential->code, "a+b");
        EXPECT_EQ(credential->provider, "example");
    }
}

}  // namespace
