// Sign-in through an OpenID Connect provider, against our own test issuer on
// loopback: the checks of an ID token, key rotation, the code exchange with
// PKCE, one use per code, the linking rules and the provider's photo.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <fstream>

#include "cloud/auth/AuthErrors.h"
#include "cloud/oidc/Base64Url.h"
#include "cloud/ops/AdminTool.h"
#include "cloud/oidc/HttpFetch.h"
#include "cloud/oidc/OidcProvider.h"
#include "cloud/oidc/ProfilePicture.h"
#include "cloud/oidc/ProviderConfig.h"
#include "support/StoreParam.h"
#include "support/TestIssuer.h"

namespace cloudtest {
namespace {

namespace ae = cloud::auth_error;
using nlohmann::json;

// Nothing has to listen here: AuthorizationCode() reads the redirect's Location header and does
// not follow it. The authorization step and the code exchange both send this same value.
constexpr const char* kRedirect = "http://127.0.0.1:40123/callback";
// PKCE asks for a verifier of 43 to 128 characters, so 64 is a valid length.
const std::string kVerifier(64, 'v');

class OidcTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The lambda reads now_ at each call, not once, so the issuer made here goes over to the
        // service's clock as soon as Service() sets it.
        issuer_ = std::make_unique<TestIssuer>([this] { return now_->NowMs(); });
    }
    void TearDown() override {
        // The base is torn down first, while the issuer still exists; the issuer goes last.
        StoreTest::TearDown();
        issuer_.reset();
    }

    // The service with the test issuer as provider "example"; the issuer dates its tokens by its clock.
    TestServer& Service(bool demo = false) {
        auto o = TestServer::Cheap();
        o.demoSocial = demo;
        o.oidcProviders.push_back({"example", issuer_->url(), issuer_->clientId(), ""});
        TestServer& s = Server(o);
        // Token dates and code lifetimes at the issuer now move with this server's clock. A second
        // call moves the issuer to the newer server's clock, so a test must then advance that one.
        now_ = &s.clock();
        return s;
    }

    // The code the issuer's authorization step redirects back with ("" on none), as a browser would follow it.
    std::string AuthorizationCode(const std::string& nonce, std::string* error = nullptr) {
        httplib::Client c("127.0.0.1", issuer_->port());
        std::string target = issuer_->AuthorizeUrl(kRedirect, "st", PkceChallenge(kVerifier), nonce);
        // The client already has the host and port, so the issuer's base URL is cut off and only
        // the path and query are sent.
        auto res = c.Get(target.substr(issuer_->url().size()));
        if (!res || res->status != 302) return "";
        std::string location = res->get_header_value("Location");
        // Reads one value out of the redirect's query. For "code=abc&state=st" the value starts 5
        // characters after the match and runs 3 characters to the "&". With no "&" after it,
        // find() gives npos, the length comes out huge, and substr() stops at the end of the
        // string.
        auto param = [&](const std::string& name) {
            auto at = location.find(name + "=");
            if (at == std::string::npos) return std::string();
            return location.substr(at + name.size() + 1, location.find('&', at) - at - name.size() - 1);
        };
        if (error) *error = param("error");
        return param("code");
    }

    // The default nonce and verifier are the ones CodeSignIn() obtains its code with, so a test
    // overrides just the one it wants to be wrong. The link field is sent only when asked for; a
    // plain sign-in has none.
    Answer WithCode(TestServer& s, const std::string& code, const std::string& nonce = "n-1",
                    const std::string& verifier = kVerifier, const std::string& bearer = "", bool link = false) {
        json body = {{"provider", "example"}, {"code", code}, {"codeVerifier", verifier},
                     {"redirectUri", kRedirect}, {"nonce", nonce}};
        if (link) body["link"] = true;
        return s.Post("/v1/accounts:signInWithIdp", body, bearer);
    }
    // Hands over an ID token directly, without the code exchange, so a test can sign whatever
    // claims it likes and see how the service judges them.
    Answer WithToken(TestServer& s, const std::string& token, const std::string& nonce = "n-1") {
        return s.Post("/v1/accounts:signInWithIdp",
                      {{"provider", "example"}, {"idToken", token}, {"nonce", nonce}});
    }
    // Gets a new code on every call, since a code works only once. If the issuer gives none, the
    // empty code goes to the service and the caller sees its refusal.
    Answer CodeSignIn(TestServer& s, const std::string& bearer = "", bool link = false) {
        return WithCode(s, AuthorizationCode("n-1"), "n-1", kVerifier, bearer, link);
    }

    cloud::ManualClock fallbackClock_;
    // Points at a real clock from the start, so the issuer can be asked for the time before any
    // service exists. The fallback clock is declared before issuer_ and so is destroyed after it.
    cloud::ManualClock* now_ = &fallbackClock_;
    std::unique_ptr<TestIssuer> issuer_;
};

// The clock counts milliseconds, while a token's exp and iat are in seconds.
int64_t Seconds(TestServer& s) { return s.clock().NowMs() / 1000; }

TEST_P(OidcTest, IdTokensAreCheckedClaimByClaim) {
    PF_SKIP_WITHOUT_STORE();
    const std::string rsaKid = issuer_->currentKid();
    // Added before the service is made, so the service finds both keys when it first fetches the
    // issuer's key list.
    const std::string ecKid = issuer_->AddKey("ES256");
    auto& s = Service();
    // Read once for all rows: the manual clock stands still unless a test advances it, so the
    // offsets below are exact.
    const int64_t now = Seconds(s);
    struct Row {
        const char* what;
        std::function<void(json&)> change;
        std::string kid;
        int status;
        const char* says;  // part of the message
    };
    // Each row starts from good claims and spoils one thing. The two expiry rows bracket the
    // allowed clock skew: 30 seconds past exp is still taken, 120 seconds past is not. In the row
    // with two audiences ours is among them, but azp names another client, and that alone must be
    // enough to refuse the token.
    const Row rows[] = {
        {"good, RS256", [](json&) {}, rsaKid, 200, nullptr},
        {"good, ES256", [](json& c) { c["sub"] = "user-es"; }, ecKid, 200, nullptr},
        {"another issuer", [](json& c) { c["iss"] = "http://127.0.0.1:1"; }, rsaKid, 400, "another provider"},
        {"another audience", [](json& c) { c["aud"] = "someone-else"; }, rsaKid, 400, "another app"},
        {"us among audiences, issued to another", [](json& c) { c["aud"] = {"pillfall-test", "x"}; c["azp"] = "x"; },
         rsaKid, 400, "another app"},
        {"expired", [now](json& c) { c["exp"] = now - 120; }, rsaKid, 400, "expired"},
        {"expired within the skew", [now](json& c) { c["exp"] = now - 30; }, rsaKid, 200, nullptr},
        {"issued in the future", [now](json& c) { c["iat"] = now + 300; }, rsaKid, 400, "future"},
        {"no expiry", [](json& c) { c.erase("exp"); }, rsaKid, 400, "expiry"},
        {"no nonce", [](json& c) { c.erase("nonce"); }, rsaKid, 400, "nonce"},
        {"another nonce", [](json& c) { c["nonce"] = "n-2"; }, rsaKid, 400, "nonce"},
        {"nobody", [](json& c) { c["sub"] = ""; }, rsaKid, 400, "nobody"},
    };
    for (const auto& r : rows) {
        json claims = issuer_->Claims("n-1");
        r.change(claims);
        auto a = WithToken(s, issuer_->Sign(claims, r.kid));
        EXPECT_EQ(a.status, r.status) << r.what << ": " << a.raw;
        // Rows that must pass have no text to look for; those that fail must give the reason as
        // well as the status, so a token refused on other grounds does not pass for the right
        // refusal.
        if (r.says) {
            EXPECT_EQ(a.code(), ae::kInvalidCredential) << r.what;
            EXPECT_NE(a.message().find(r.says), std::string::npos) << r.what << ": " << a.message();
        }
    }

    // Forged and broken tokens.
    const std::string good = issuer_->Sign(issuer_->Claims("n-1"), rsaKid);
    const auto dot = good.rfind('.');
    std::string flipped = good;
    // Changes the signature's fifth character. The last one would be a poor choice: in base64url
    // its low bits can be unused, so a different character may decode to the same bytes. Choosing
    // between A and B makes sure that the character really changes.
    flipped[dot + 5] = flipped[dot + 5] == 'A' ? 'B' : 'A';
    json other = issuer_->Claims("n-1");
    other["sub"] = "someone-else";
    // The original header with its dot, a payload naming another subject, and the original dot and
    // signature: each part is well formed, and only the signature check can tell.
    const std::string swapped = good.substr(0, good.find('.') + 1) + cloud::oidc::Base64UrlEncode(other.dump()) +
                                good.substr(dot);
    const std::string none = cloud::oidc::Base64UrlEncode(R"({"alg":"none","kid":"key-1"})") + "." +
                             cloud::oidc::Base64UrlEncode(issuer_->Claims("n-1").dump()) + ".c2ln";
    // The EC key's id on an RS256 header: a key is used only with its own algorithm.
    std::string crossed = issuer_->Sign(issuer_->Claims("n-1"), ecKid);
    // In the last row only the header is replaced; the payload and the EC signature stay. The
    // expected answer is that no such key is published, so the lookup goes by algorithm as well as
    // by key id.
    const struct {
        const char* what;
        std::string token;
        const char* says;
    } forged[] = {
        {"a flipped signature", flipped, "signature"},
        {"another payload under the signature", swapped, "signature"},
        {"alg none", none, "algorithm"},
        {"not a token", "abc.def", "malformed"},
        {"an RS256 header on the EC key",
         cloud::oidc::Base64UrlEncode(R"({"alg":"RS256","kid":")" + ecKid + "\"}") + crossed.substr(crossed.find('.')),
         "does not publish"},
    };
    for (const auto& f : forged) {
        auto a = WithToken(s, f.token);
        EXPECT_EQ(a.status, 400) << f.what << ": " << a.raw;
        EXPECT_NE(a.message().find(f.says), std::string::npos) << f.what << ": " << a.message();
    }
    // Only the good rows made accounts.
    EXPECT_EQ(WithToken(s, good).body["isNewUser"], false);
}

TEST_P(OidcTest, AnUnknownKeyIsLookedUpOnceThenTheRotatedKeyIsTaken) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Service();
    ASSERT_EQ(WithToken(s, issuer_->Sign(issuer_->Claims("n-1"))).status, 200);
    // The first sign-in has the keys fetched by now, so later counts are measured from here and do
    // not depend on how many fetches the start took.
    const int fetches = issuer_->keyFetches;
    // The false keeps the key out of the published list: the issuer can sign with it, but the
    // service cannot find it yet.
    const std::string next = issuer_->AddKey("RS256", false);
    const std::string withNext = issuer_->Sign(issuer_->Claims("n-1"), next);
    // Moves past the pause between key fetches. Within the pause an unknown key id is refused
    // without asking the issuer, and the single extra fetch expected below would not happen.
    s.clock().Advance(cloud::oidc::OidcProvider::kKeyRefetchGapMs + 1000);

    auto unknown = WithToken(s, withNext);
    EXPECT_EQ(unknown.status, 400) << unknown.raw;
    EXPECT_NE(unknown.message().find("does not publish"), std::string::npos) << unknown.message();
    EXPECT_EQ(issuer_->keyFetches, fetches + 1);
    // Made-up key ids do not make the service ask again and again.
    EXPECT_EQ(WithToken(s, withNext).status, 400);
    // The clock has not moved since the last fetch, so the second try is answered from the keys at
    // hand.
    EXPECT_EQ(issuer_->keyFetches, fetches + 1);

    issuer_->Publish(next, true);
    s.clock().Advance(cloud::oidc::OidcProvider::kKeyRefetchGapMs + 1000);
    // Signed anew because the clock has moved on. The subject is unchanged, so a different signing
    // key still leads to the same account.
    auto rotated = WithToken(s, issuer_->Sign(issuer_->Claims("n-1"), next));
    EXPECT_EQ(rotated.status, 200) << rotated.raw;
    EXPECT_EQ(rotated.body["isNewUser"], false);
    EXPECT_EQ(issuer_->keyFetches, fetches + 2);
    // The keys are kept: a further sign-in asks for nothing.
    EXPECT_EQ(WithToken(s, issuer_->Sign(issuer_->Claims("n-1"), next)).status, 200);
    EXPECT_EQ(issuer_->keyFetches, fetches + 2);
}

TEST_P(OidcTest, ACodeSignsInOnceWithNameAndPhoto) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Service();
    const std::string code = AuthorizationCode("n-1");
    ASSERT_FALSE(code.empty());
    auto first = WithCode(s, code);
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_EQ(first.body["isNewUser"], true);
    EXPECT_EQ(first.body["displayName"], "Test Player");
    EXPECT_EQ(first.body["providerId"], "social");
    // The issuer's default user does have a verified address, as the linking test shows, yet the
    // answer leaves the email empty.
    EXPECT_EQ(first.body["email"], "");
    const std::string uid = first.body["localId"];

    // The 2 x 1 picture became a 128 x 128 JPEG of its red half, for the
    // account's own token only; the record is the game's to write.
    EXPECT_EQ(s.Call("GET", "/v1/social/account/picture").status, 401);
    // The photo must not show up in the player's record, where the game could read or overwrite
    // it; it is served by its own route only.
    EXPECT_EQ(s.Call("GET", "/v1/db/users/" + uid + "/photo", "", first.body["idToken"]).body, nullptr);
    auto photo = s.Call("GET", "/v1/social/account/picture", "", first.body["idToken"]);
    ASSERT_EQ(photo.status, 200) << photo.raw;
    auto jpeg = std::optional<std::string>(photo.raw);
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, space = 0;
    // The header is read first because the pixel buffer is sized from the width and height it
    // gives: 128 x 128 x 3 is 49152 bytes. Were the header unreadable, the test would stop here.
    ASSERT_EQ(tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(jpeg->data()), jpeg->size(), &w, &h, &sub,
                                  &space), 0);
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    // A pitch of 0 means rows packed without padding, which is how px is sized.
    tjDecompress2(tj, reinterpret_cast<const unsigned char*>(jpeg->data()), jpeg->size(), px.data(), w, 0, h, TJPF_RGB, 0);
    tjDestroy(tj);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
    // px[0] and px[2] are the red and blue of the top left pixel. JPEG is lossy, so the test asks
    // for strong red and little blue, not for exact values.
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[2], 60);

    // The same code again: refused, whatever the issuer would say.
    auto replay = WithCode(s, code);
    EXPECT_EQ(replay.status, 400);
    EXPECT_NE(replay.message().find("already used"), std::string::npos) << replay.message();

    // A new code, the same person: the same account, its name as it was.
    issuer_->user.name = "Renamed";
    auto second = CodeSignIn(s);
    ASSERT_EQ(second.status, 200) << second.raw;
    EXPECT_EQ(second.body["localId"], uid);
    EXPECT_EQ(second.body["isNewUser"], false);
    // The issuer now says "Renamed", but the name is taken over only when the account is made; a
    // later sign-in does not overwrite it.
    EXPECT_EQ(second.body["displayName"], "Test Player");
}

TEST_P(OidcTest, FailedSignInsSayWhyAndChangeNothing) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Service();
    struct Row {
        const char* what;
        // Run by the loop below and not while the table is built, so each row gets its code at its
        // own turn, after any clock change made by the rows before it.
        std::function<Answer()> attempt;
        int status;
        const char* says;
    };
    // The wrong verifier has a valid length, 50 characters, so it is refused for not matching the
    // challenge and not for its form. The provider that is down comes last because it moves the
    // clock by two hours.
    const Row rows[] = {
        {"a wrong PKCE verifier", [&] { return WithCode(s, AuthorizationCode("n-1"), "n-1", std::string(50, 'w')); },
         400, "expired or was already used"},
        {"an expired code",
         [&] {
             // The code is fetched before the clock moves. The issuer reads the same clock, so one
             // second past the code's lifetime it finds the code expired.
             std::string code = AuthorizationCode("n-1");
             s.clock().Advance(issuer_->codeLifetimeMs + 1000);
             return WithCode(s, code);
         },
         400, "expired or was already used"},
        {"a code for another nonce", [&] { return WithCode(s, AuthorizationCode("n-1"), "n-2"); }, 400, "nonce"},
        {"a code unknown to the issuer", [&] { return WithCode(s, "made-up"); }, 400, "expired or was already used"},
        {"no verifier", [&] { return WithCode(s, AuthorizationCode("n-1"), "n-1", ""); }, 400, "PKCE"},
        {"no nonce", [&] { return WithCode(s, AuthorizationCode("n-1"), ""); }, 400, "nonce"},
        {"an unknown provider",
         [&] { return s.Post("/v1/accounts:signInWithIdp", {{"provider", "nope"}, {"idToken", "a.b.c"}, {"nonce", "n"}}); },
         400, "no sign-in provider"},
        {"code and token both",
         [&] {
             return s.Post("/v1/accounts:signInWithIdp",
                           {{"provider", "example"}, {"idToken", "a.b.c"}, {"code", "c"}, {"nonce", "n"}});
         },
         400, "either"},
        {"a provider that is down",
         [&] {
             // Fetched while the issuer still answers; otherwise there would be no code to send
             // and the row would test something else.
             std::string code = AuthorizationCode("n-1");
             issuer_->down = true;
             s.clock().Advance(2 * 60 * 60 * 1000);  // past the cached keys and discovery
             auto a = WithCode(s, code);
             // Switched back on before returning, as the sign-in after the loop needs the issuer
             // again.
             issuer_->down = false;
             return a;
         },
         502, "cannot be reached"},
    };
    for (const auto& r : rows) {
        auto a = r.attempt();
        EXPECT_EQ(a.status, r.status) << r.what << ": " << a.raw;
        EXPECT_NE(a.message().find(r.says), std::string::npos) << r.what << ": " << a.message();
    }
    // None of them made an account: the first good sign-in is a new one.
    auto good = CodeSignIn(s);
    ASSERT_EQ(good.status, 200) << good.raw;
    // A new user here shows that no row above left an account behind for this subject.
    EXPECT_EQ(good.body["isNewUser"], true);
}

TEST_P(OidcTest, AVerifiedAddressLinksOnlyWhenItsAccountAsks) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Service();
    // The same address that the issuer vouches for in its default user, so the first provider
    // sign-in runs into this account.
    TestUser owner = SignUp(s, "player@example.test");

    // The provider's verified address belongs to an account: no sign-in into
    // it, and no second account with it.
    auto refused = CodeSignIn(s);
    EXPECT_EQ(refused.status, 400) << refused.raw;
    EXPECT_EQ(refused.code(), ae::kEmailAlreadyInUse);
    EXPECT_NE(refused.message().find("link"), std::string::npos);

    // Linking needs the account signed in.
    EXPECT_EQ(CodeSignIn(s, "", true).status, 401);
    // A bearer token that cannot be read counts the same as none: linking is refused with 401 and
    // does not fall back to a plain sign-in.
    EXPECT_EQ(CodeSignIn(s, "not-a-token", true).status, 401);
    auto linked = CodeSignIn(s, owner.idToken, true);
    ASSERT_EQ(linked.status, 200) << linked.raw;
    EXPECT_EQ(linked.body["localId"], owner.uid);
    EXPECT_EQ(linked.body["linked"], "example");
    // From now on the provider signs in to that account.
    auto after = CodeSignIn(s);
    ASSERT_EQ(after.status, 200) << after.raw;
    // This sign-in sends no bearer token: the link made above is enough to lead to the owner's
    // account.
    EXPECT_EQ(after.body["localId"], owner.uid);
    EXPECT_EQ(after.body["isNewUser"], false);

    // An identity that is another account's cannot be linked again.
    TestUser other = SignUp(s, "other@example.test");
    // The issuer still speaks for the subject linked to the first account, so this is the same
    // identity offered to a second one.
    auto taken = CodeSignIn(s, other.idToken, true);
    EXPECT_EQ(taken.status, 400) << taken.raw;
    EXPECT_NE(taken.message().find("another player"), std::string::npos);

    // An address the provider has not verified links nothing: a new account of its own.
    issuer_->user.subject = "user-2";
    // The address belongs to the second account, and the subject is new. Were the unverified
    // address trusted, this sign-in would be refused or end up in that account.
    issuer_->user.email = "other@example.test";
    issuer_->user.emailVerified = false;
    auto unverified = CodeSignIn(s);
    ASSERT_EQ(unverified.status, 200) << unverified.raw;
    EXPECT_EQ(unverified.body["isNewUser"], true);
    EXPECT_NE(unverified.body["localId"], other.uid);

    // A deleted account takes its identities with it.
    ASSERT_EQ(s.Post("/v1/accounts:delete", {{"idToken", unverified.body["idToken"]}}, unverified.body["idToken"]).status,
              200);
    auto again = CodeSignIn(s);
    ASSERT_EQ(again.status, 200) << again.raw;
    // The issuer still sends the subject of the deleted account. A link left behind would lead to
    // an account that is gone; here the player starts afresh.
    EXPECT_EQ(again.body["isNewUser"], true);
}

// Every attempt may cost a call to the provider: one address gets a bounded number.
// A barred account is barred whichever way it signs in; unbarred, the
// provider signs in to it again.
TEST_P(OidcTest, ABarredAccountCannotSignInThroughItsProvider) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Service();
    auto first = CodeSignIn(s);
    ASSERT_EQ(first.status, 200) << first.raw;
    const std::string uid = first.body["localId"];
    // Works on the service's own database and clock, not through its HTTP routes, so the running
    // service has to notice the change by itself.
    cloud::AdminTool tool(s.service().database(), s.clock(), "test-operator");
    ASSERT_TRUE(tool.Bar(uid).ok);

    auto barred = CodeSignIn(s);
    EXPECT_EQ(barred.status, 403) << barred.raw;
    EXPECT_EQ(barred.code(), ae::kUserDisabled);
    // The status alone is not enough: a refusal that still carried a token would let the barred
    // player in.
    EXPECT_FALSE(barred.body.contains("idToken"));

    ASSERT_TRUE(tool.Unbar(uid).ok);
    auto back = CodeSignIn(s);
    ASSERT_EQ(back.status, 200) << back.raw;
    EXPECT_EQ(back.body["localId"], uid);
}

TEST_P(OidcTest, AttemptsFromOneAddressAreLimited) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Service();
    int refused = 0, limited = 0;
    // The clock stands still, so all 61 attempts fall into one window: the first 60 are refused as
    // bad tokens and the last one as too many. Each comparison adds 0 or 1, so an unexpected
    // status would leave the sums short.
    for (int i = 0; i < 61; ++i) {
        auto a = WithToken(s, "a.b.c");
        refused += a.status == 400;
        limited += a.status == 429;
    }
    EXPECT_EQ(refused, 60);
    EXPECT_EQ(limited, 1);
    // Even a good token is turned away now: the limit holds whatever the attempt carries, and
    // failed attempts count towards it.
    EXPECT_EQ(WithToken(s, issuer_->Sign(issuer_->Claims("n-1"))).code(), ae::kTooManyRequests);
    // Eleven minutes, 660000 ms, are enough for the limit to lift. The token below is signed after
    // the jump, so its dates fit the new time.
    s.clock().Advance(11 * 60 * 1000);
    EXPECT_EQ(WithToken(s, issuer_->Sign(issuer_->Claims("n-1"))).status, 200);
}

TEST_P(OidcTest, TheProvidersListIsWhatTheGameMayOffer) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Service();
    auto list = s.Call("GET", "/v1/social/providers");
    ASSERT_EQ(list.status, 200) << list.raw;
    EXPECT_EQ(list.body["demo"], false);
    ASSERT_EQ(list.body["providers"].size(), 1u);
    EXPECT_EQ(list.body["providers"][0]["name"], "example");
    EXPECT_EQ(list.body["providers"][0]["authorizationEndpoint"], issuer_->url() + "/authorize");
    EXPECT_EQ(list.body["providers"][0]["clientId"], "pillfall-test");
    // The demo provider stays off, and its tokens sign nobody in.
    EXPECT_EQ(s.Post("/v1/social:login", {{"account", "kim"}}).status, 404);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithIdp", {{"providerToken", "x"}}).code(), ae::kInvalidCredential);

    // A provider that is down at start is left out until it answers.
    issuer_->down = true;
    // A second service, made while the issuer is down. From here the issuer follows this server's
    // clock, and this is the clock advanced below to end the pause.
    auto& second = Service(true);
    auto none = second.Call("GET", "/v1/social/providers");
    EXPECT_EQ(none.body["providers"].size(), 0u) << none.raw;
    EXPECT_EQ(none.body["demo"], true);
    issuer_->down = false;
    // Asked again only after a pause: a list asked for in a loop makes no flood of fetches.
    EXPECT_EQ(second.Call("GET", "/v1/social/providers").body["providers"].size(), 0u);
    second.clock().Advance(cloud::oidc::OidcProvider::kKeyRefetchGapMs + 1000);
    EXPECT_EQ(second.Call("GET", "/v1/social/providers").body["providers"].size(), 1u);
}

PF_STORE_SUITE(OidcTest);

TEST(OidcProviderFlag, NamesIssuerClientAndSecretFile) {
    testsupport::TempFolder folder("oidc-flag");
    const auto secret = std::filesystem::path(folder.path()) / "secret";
    // The temporary stream closes the file at the end of the statement, so the text is on disk
    // before a flag is parsed. The trailing newline is deliberate: the secret is expected without
    // it.
    std::ofstream(secret) << "s3cret\n";
    struct Row {
        std::string text;
        bool ok;
        std::string issuer, client, secret;
    };
    // The accepted form is name=issuer,client with an optional path to a secret file. In the
    // second row the issuer keeps its path "/realm", the client is "game", and the secret is what
    // the file holds, not the path. A secret file that cannot be found refuses the whole flag, so
    // the provider is never set up with an empty secret in its place.
    const Row rows[] = {
        {"example=https://id.example.test,game", true, "https://id.example.test", "game", ""},
        {"example=https://id.example.test/realm,game," + secret.string(), true, "https://id.example.test/realm", "game",
         "s3cret"},
        {"local=http://127.0.0.1:9000,game", true, "http://127.0.0.1:9000", "game", ""},
        {"example=http://id.example.test,game", false, "", "", ""},  // plain http off loopback
        {"example=ftp://id.example.test,game", false, "", "", ""},
        {"example=https://id.example.test", false, "", "", ""},
        {"https://id.example.test,game", false, "", "", ""},
        {"Ex Ample=https://id.example.test,game", false, "", "", ""},
        {"example=https://id.example.test,game," + (std::filesystem::path(folder.path()) / "missing").string(), false, "", "", ""},
        {"example=https://id.example.test,game,a,b", false, "", "", ""},
        {"example=https://user@id.example.test,game", false, "", "", ""},
    };
    for (const auto& r : rows) {
        std::string error;
        auto c = cloud::oidc::ParseProviderFlag(r.text, error);
        ASSERT_EQ(c.has_value(), r.ok) << r.text << ": " << error;
        if (!c) {
            // A refused flag must come with a reason for whoever typed it. Skipping the rest of
            // the loop matters too, since there is no config to look into.
            EXPECT_FALSE(error.empty()) << r.text;
            continue;
        }
        EXPECT_EQ(c->issuer, r.issuer);
        EXPECT_EQ(c->clientId, r.client);
        EXPECT_EQ(c->clientSecret, r.secret);
    }
}

// Where the service may reach out to: https, and plain http only to loopback
// and only for a provider that is on loopback itself.
TEST(OidcFetch, OnlyHttpsOrLoopbackForALoopbackProvider) {
    // The two columns are the answers for a provider on loopback and for one that is not. The host
    // 127.0.0.1.example.test only begins like the loopback address and is an ordinary name, so the
    // host has to be compared whole and not by its prefix.
    const struct {
        const char* url;
        bool forLoopbackProvider, forHttpsProvider;
    } rows[] = {
        {"https://id.example.test/keys", true, true},
        {"http://127.0.0.1:9000/keys", true, false},
        {"http://localhost/keys", true, false},
        {"http://[::1]:80/keys", true, false},
        {"http://id.example.test/keys", false, false},
        {"http://127.0.0.1.example.test/keys", false, false},
        {"https://user@id.example.test/keys", false, false},
        {"file:///etc/passwd", false, false},
        {"https://", false, false},
        {"https://id.example.test/a b", false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(cloud::oidc::IsFetchableUrl(r.url, true), r.forLoopbackProvider) << r.url;
        EXPECT_EQ(cloud::oidc::IsFetchableUrl(r.url, false), r.forHttpsProvider) << r.url;
    }
}

TEST(OidcPhoto, PicturesBecomeSquareJpegsAndOthersNothing) {
    // A 4 x 2 JPEG of our own encoder, and bytes that only look like pictures.
    std::vector<unsigned char> px(4 * 2 * 3, 0);
    // Three bytes per pixel, the second being green: for x = 3 this sets byte 10. The lower row
    // stays black.
    for (int x = 0; x < 4; ++x) px[static_cast<size_t>(x) * 3 + 1] = 255;  // green top row
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long len = 0;
    // With a null buffer and size 0, TurboJPEG allocates the output itself, so it is released with
    // tjFree() after the bytes have been copied into a string.
    ASSERT_EQ(tjCompress2(tj, px.data(), 4, 0, 2, TJPF_RGB, &out, &len, TJSAMP_444, 95, 0), 0);
    std::string small(reinterpret_cast<char*>(out), len);
    tjFree(out);
    tjDestroy(tj);
    auto photo = cloud::oidc::PhotoFromPicture(small);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->compare(0, 3, "\xff\xd8\xff"), 0);
    // Even a picture that is already a JPEG is encoded again, so the bytes a provider sends are
    // not passed on as they came.
    EXPECT_NE(*photo, small);

    // Nothing at all, JPEG and PNG signatures followed by filler, a bare GIF header, and one byte
    // more than the size limit. A right signature must not be enough: the picture has to decode.
    const std::string broken[] = {"", std::string("\xff\xd8\xff\xe0", 4) + std::string(100, '\0'),
                                  std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x'), "GIF89a......",
                                  std::string(cloud::oidc::kMaxPictureBytes + 1, '\xff')};
    // Prints the size and not the content, which is binary and in the last case longer than the
    // limit.
    for (const auto& b : broken) EXPECT_FALSE(cloud::oidc::PhotoFromPicture(b)) << b.size();
}

}  // namespace
}  // namespace cloudtest
