// Signed ID tokens: what a read accepts without asking the store, and how an
// ended session stops reading on every instance within the poll.
#include <gtest/gtest.h>
#include <sodium.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cloud/sql/OpenDatabase.h"
#include "support/StoreParam.h"
#include "wire/AuthErrors.h"

namespace {

using cloudtest::Answer;
using cloudtest::SignUp;
using cloudtest::TestServer;
using nlohmann::json;
namespace ae = wire::auth_error;

constexpr int64_t kPollMs = 1000;  // the default revocation poll
constexpr int64_t kHourMs = 60 * 60 * 1000;

class TokensTest : public cloudtest::StoreTest {
protected:
    // The caller's own record: a read that needs a signed-in caller.
    static Answer Read(TestServer& s, const std::string& uid, const std::string& token) {
        return s.Call("GET", "/v1/db/users/" + uid, "", token);
    }
    static std::vector<unsigned char> Decode(const std::string& token) {
        std::vector<unsigned char> raw(token.size());
        size_t n = 0;
        EXPECT_EQ(sodium_base642bin(raw.data(), raw.size(), token.data(), token.size(), nullptr, &n, nullptr,
                                    sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                  0);
        raw.resize(n);
        return raw;
    }
    static std::string Encode(const std::vector<unsigned char>& raw) {
        std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
        sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
        out.resize(out.find('\0'));
        return out;
    }
};

void ExpectRefused(const Answer& a, int code, const std::string& what) {
    EXPECT_EQ(a.status, 401) << what << ": " << a.raw;
    EXPECT_EQ(a.code(), code) << what << ": " << a.raw;
}

// Anything but a token this fleet signed, unchanged, is refused as invalid.
TEST_P(TokensTest, OnlyAnUnchangedTokenOfAKeyOfThisStoreReads) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto ann = SignUp(s, "ann@example.com");
    auto bob = SignUp(s, "bob@example.com");
    ASSERT_EQ(Read(s, ann.uid, ann.idToken).status, 200);

    // A token of another store: signed, but by a key this one never made.
    auto& elsewhere = *servers_.emplace_back(std::make_unique<TestServer>(
        "sqlite:" + (folder_ / "other.sqlite").string(), folder_ / "other"));
    auto stranger = SignUp(elsewhere, "ann@example.com");

    const auto raw = Decode(ann.idToken);
    ASSERT_GT(raw.size(), 64u + 41u);
    auto bobs = raw;  // ann's token claiming bob's id, her signature kept
    std::copy(bob.uid.begin(), bob.uid.end(), bobs.end() - 64 - static_cast<long>(bob.uid.size()));
    auto later = raw;  // the expiry moved on by a day
    later[10] ^= 0x01;
    auto flipped = raw;  // one bit of the signature
    flipped.back() ^= 0x01;
    auto otherKey = raw;  // a key id nobody made
    otherKey[8] ^= 0x01;
    auto cut = raw;
    cut.resize(cut.size() - 1);
    auto version = raw;
    version[0] = 2;

    const struct {
        const char* what;
        std::string token, uid;
    } cases[] = {
        {"another store's token", stranger.idToken, stranger.uid},
        {"another player's id in the claims", Encode(bobs), bob.uid},
        {"a later expiry in the claims", Encode(later), ann.uid},
        {"a signature bit flipped", Encode(flipped), ann.uid},
        {"a key id nobody made", Encode(otherKey), ann.uid},
        {"a byte short", Encode(cut), ann.uid},
        {"another version", Encode(version), ann.uid},
        {"not Base64", std::string(ann.idToken.size(), '*'), ann.uid},
        {"too long", ann.idToken + std::string(400, 'A'), ann.uid},
        {"the refresh token", ann.refreshToken, ann.uid},
    };
    for (const auto& c : cases) ExpectRefused(Read(s, c.uid, c.token), ae::kInvalidUserToken, c.what);
    EXPECT_EQ(Read(s, ann.uid, ann.idToken).status, 200) << "the real one still reads";
}

TEST_P(TokensTest, AnExpiredTokenSaysSoAndARefreshReadsAgain) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto ann = SignUp(s, "ann@example.com");
    s.clock().Advance(kHourMs - 1);
    ASSERT_EQ(Read(s, ann.uid, ann.idToken).status, 200) << "the last millisecond of its hour";
    s.clock().Advance(1);
    ExpectRefused(Read(s, ann.uid, ann.idToken), ae::kUserTokenExpired, "an hour old");
    auto r = s.Post("/v1/token", {{"refreshToken", ann.refreshToken}});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(Read(s, ann.uid, r.body["idToken"].get<std::string>()).status, 200);
}

// Keys come from the store: every instance checks what another signed, keys
// rotate, and a key gone from the store takes its tokens with it.
TEST_P(TokensTest, KeysAreSharedRotatedAndRetiredThroughTheStore) {
    PF_SKIP_WITHOUT_STORE();
    auto& a = Server();
    auto& b = Server();
    auto ann = SignUp(a, "ann@example.com");
    ASSERT_EQ(Read(b, ann.uid, ann.idToken).status, 200) << "b checks a's token";

    auto keyOf = [&](const std::string& token) {
        auto raw = Decode(token);
        return std::vector<unsigned char>(raw.begin() + 1, raw.begin() + 9);
    };
    // A day on, the next sign-in makes the next key; it signs once the polls had time to read it.
    for (auto* s : {&a, &b}) s->clock().Advance(24 * kHourMs + 1);
    auto bob = SignUp(a, "bob@example.com");
    EXPECT_EQ(keyOf(bob.idToken), keyOf(ann.idToken)) << "the new key signs nothing before the others have it";
    for (auto* s : {&a, &b}) s->clock().Advance(3 * kPollMs);
    auto cat = SignUp(a, "cat@example.com");
    EXPECT_NE(keyOf(cat.idToken), keyOf(bob.idToken)) << "the new key signs";
    EXPECT_EQ(Read(b, cat.uid, cat.idToken).status, 200) << "b reads the new key from the store";
    EXPECT_EQ(Read(b, bob.uid, bob.idToken).status, 200) << "the old key's tokens read until they expire";

    // The old key removed from the store (as the making of a later one does).
    auto db = cloud::OpenDatabase(spec_, 1);
    {
        auto conn = db->Acquire();
        int64_t id = 0;
        for (auto byte : keyOf(bob.idToken)) id = (id << 8) | byte;
        ASSERT_EQ(conn->Exec("DELETE FROM token_keys WHERE id = ?", {id}), 1);
    }
    b.clock().Advance(kPollMs);
    ExpectRefused(Read(b, bob.uid, bob.idToken), ae::kInvalidUserToken, "a token of a key rotated out");
    EXPECT_EQ(Read(b, cat.uid, cat.idToken).status, 200);
}

// With a seal the store holds no signing secret in the clear; an instance
// without it (or with another) still checks the fleet's tokens and signs with
// a key of its own, which the sealed one checks in turn.
TEST_P(TokensTest, SealedKeysKeepTheirSecretOutOfTheStore) {
    PF_SKIP_WITHOUT_STORE();
    auto sealed = TestServer::Cheap();
    sealed.tokenKeySeal = std::string(32, '\x5a');
    auto& a = Server(sealed);
    auto ann = SignUp(a, "ann@example.com");
    ASSERT_EQ(Read(a, ann.uid, ann.idToken).status, 200);

    auto db = cloud::OpenDatabase(spec_, 1);
    auto secrets = [&] {
        std::vector<std::string> out;
        for (const auto& r : db->Acquire()->Query("SELECT secret_key FROM token_keys")) out.push_back(r.Text(0));
        return out;
    };
    auto stored = secrets();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].rfind("s1:", 0), 0u) << "sealed, not the secret in hex";

    auto other = TestServer::Cheap();
    other.tokenKeySeal = std::string(32, '\x33');
    int n = 0;
    for (auto* s : {&Server(), &Server(other)}) {  // no seal, another seal
        EXPECT_EQ(Read(*s, ann.uid, ann.idToken).status, 200) << "checks the sealed key's token";
        auto bob = SignUp(*s, "bob" + std::to_string(++n) + "@example.com");
        EXPECT_EQ(Read(*s, bob.uid, bob.idToken).status, 200);
        a.clock().Advance(kPollMs);
        EXPECT_EQ(Read(a, bob.uid, bob.idToken).status, 200) << "the sealed instance checks the other's token";
    }
    // The unsealed instance made a key of its own, stored as it is, which the
    // one with another seal can open and signs with.
    EXPECT_EQ(secrets().size(), 2u);
}

// Sign-out, a new password and account deletion end sessions; the instance
// that ended one refuses it at once, every other within its poll.
TEST_P(TokensTest, EndedSessionsStopReadingOnEveryInstanceWithinThePoll) {
    PF_SKIP_WITHOUT_STORE();
    auto& a = Server();
    auto& b = Server();
    auto ann = SignUp(a, "ann@example.com");
    auto bob = SignUp(a, "bob@example.com");
    auto cat = SignUp(a, "cat@example.com");
    auto annPhone = a.Post("/v1/accounts:signInWithPassword", {{"email", ann.email}, {"password", "secret1"}});
    ASSERT_EQ(annPhone.status, 200);
    const std::string phoneToken = annPhone.body["idToken"];
    for (const auto& u : {ann, bob, cat}) ASSERT_EQ(Read(b, u.uid, u.idToken).status, 200);

    ASSERT_EQ(a.Post("/v1/accounts:signOut", {{"refreshToken", ann.refreshToken}}, ann.idToken).status, 200);
    auto changed = a.Post("/v1/accounts:update", {{"password", "secret2"}}, bob.idToken);
    ASSERT_EQ(changed.status, 200) << changed.raw;
    ASSERT_EQ(a.Post("/v1/accounts:delete", json::object(), cat.idToken).status, 200);

    ExpectRefused(Read(a, ann.uid, ann.idToken), ae::kInvalidUserToken, "signed out, where it was done");
    b.clock().Advance(kPollMs);
    const struct {
        const char* what;
        std::string uid, token;
    } ended[] = {
        {"signed out", ann.uid, ann.idToken},
        {"the password changed", bob.uid, bob.idToken},
        {"the account deleted", cat.uid, cat.idToken},
    };
    for (const auto& e : ended) ExpectRefused(Read(b, e.uid, e.token), ae::kInvalidUserToken, e.what);
    EXPECT_EQ(Read(b, ann.uid, phoneToken).status, 200) << "ann's other session goes on";
    EXPECT_EQ(Read(b, bob.uid, changed.body["idToken"].get<std::string>()).status, 200)
        << "the tokens the change answered with read";
    auto again = b.Post("/v1/token", {{"refreshToken", ann.refreshToken}});
    ExpectRefused(again, ae::kInvalidUserToken, "the signed-out refresh token");

    // An instance started later reads the revocations still in force.
    auto& c = Server();
    c.clock().Advance(kPollMs);
    ExpectRefused(Read(c, ann.uid, ann.idToken), ae::kInvalidUserToken, "a new instance, signed out");
}

PF_STORE_SUITE(TokensTest);

}  // namespace
