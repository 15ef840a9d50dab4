// The headers that tell browsers and caches how to treat the service's
// answers: no type sniffing anywhere, nothing with a token or a private
// record kept by a cache, and the reset page (whose address carries a live
// code) neither framed, nor cached, nor leaked through a referrer.
#include <gtest/gtest.h>
#include <sodium.h>

#include "support/RawConn.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using nlohmann::json;

// An empty fixture gives these tests a suite name of their own; the server and store come from
// StoreTest.
class HttpHeadersTest : public StoreTest {};

TEST_P(HttpHeadersTest, EveryAnswerSaysNoSniffAndPrivateOnesNoStore) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const std::string bearer = "Bearer " + u.idToken;
    struct Case {
        const char* method;
        std::string target, body;
        bool signedIn;
        int status;
        // True asks for exactly "no-store"; false asks for no Cache-Control at all, since httplib
        // returns an empty string for a header that is not there.
        bool noStore;
    };
    // Only the two probes, health and ready, may go without no-store. Failures need it as much as
    // successes: the refused sign-in and the unknown path are in the table for that.
    const Case cases[] = {
        {"GET", "/v1/health", "", false, 200, false},
        {"GET", "/v1/ready", "", false, 200, false},
        {"POST", "/v1/accounts:signInWithPassword", R"({"email":"ann@example.com","password":"secret1"})", false, 200, true},
        {"POST", "/v1/accounts:signInWithPassword", R"({"email":"ann@example.com","password":"wrong1"})", false, 400, true},
        {"POST", "/v1/token", json{{"refreshToken", u.refreshToken}}.dump(), false, 200, true},
        {"POST", "/v1/accounts:lookup", "{}", true, 200, true},
        {"PUT", "/v1/db/users/" + u.uid + "/save", "\"s\"", true, 200, true},
        {"GET", "/v1/db/users/" + u.uid, "", true, 200, true},
        {"GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10&uid=" + u.uid, "", true, 200, true},
        {"GET", "/v1/runs", "", true, 200, true},
        {"GET", "/v1/nowhere", "", false, 404, true},
    };
    // The requests go through a plain HTTP client because the checks are on the response headers
    // as they arrive.
    httplib::Client c("127.0.0.1", s.port());
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.method) + " " + k.target);
        httplib::Headers h;
        if (k.signedIn) h.emplace("Authorization", bearer);
        // The method is a char pointer, so one side must be a std::string for the text to be
        // compared and not the address. Anything other than GET or PUT is sent as a POST, so a new
        // method in the table needs its own branch.
        httplib::Result r = k.method == std::string("GET")    ? c.Get(k.target, h)
                            : k.method == std::string("PUT") ? c.Put(k.target, h, k.body, "application/json")
                                                              : c.Post(k.target, h, k.body, "application/json");
        // A Result is false when no answer came at all; using it below would then dereference
        // null.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status) << r->body;
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(r->get_header_value("Cache-Control"), k.noStore ? "no-store" : "");
    }
    // The answers the connection loop gives by itself: a framing fault and a refusal at the cap.
    RawConn bad(s.port());
    // HTTP/1.1 requires a Host header, and this request has none. It is sent over a raw connection
    // because httplib would add the header itself.
    ASSERT_TRUE(bad.Send("GET /v1/health HTTP/1.1\r\n\r\n"));
    EXPECT_NE(bad.ReadUntil("\r\n\r\n", 3000).find("X-Content-Type-Options: nosniff"), std::string::npos);
}

TEST_P(HttpHeadersTest, TheResetPageCannotBeFramedCachedOrLeakItsCode) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    httplib::Client browser("127.0.0.1", s.port());
    auto form = browser.Get("/reset?code=abc");
    // The two passwords differ, so this is a submission with an error in it, and the page that
    // answers it must keep the same rules as the empty form.
    auto answer = browser.Post("/reset", httplib::Params{{"code", "abc"}, {"password", "x1"}, {"confirm", "x2"}});
    // Pointers, because an httplib Result cannot be copied into the list: *r is the Result and **r
    // the response inside it.
    for (const auto* r : {&form, &answer}) {
        ASSERT_TRUE(*r);
        const auto& page = **r;
        EXPECT_EQ(page.get_header_value("X-Frame-Options"), "DENY");
        EXPECT_EQ(page.get_header_value("Referrer-Policy"), "no-referrer");
        EXPECT_EQ(page.get_header_value("Cache-Control"), "no-store");
        EXPECT_EQ(page.get_header_value("X-Content-Type-Options"), "nosniff");
        const std::string csp = page.get_header_value("Content-Security-Policy");
        for (const char* rule : {"default-src 'none'", "frame-ancestors 'none'", "form-action 'self'", "base-uri 'none'"})
            EXPECT_NE(csp.find(rule), std::string::npos) << rule << " in " << csp;
        // Rules out 'unsafe-inline', 'unsafe-eval' and their like in every directive at once.
        EXPECT_EQ(csp.find("unsafe"), std::string::npos) << csp;
        // The page's one style sheet is the one the policy's hash allows.
        const auto open = page.body.find("<style>"), close = page.body.find("</style>");
        // Both tags must be found before the arithmetic below, as npos + 7 would wrap around to a
        // small, valid-looking offset.
        ASSERT_NE(open, std::string::npos);
        ASSERT_NE(close, std::string::npos);
        // 7 is the length of "<style>": with the tags at 100 and 150 the sheet starts at 107 and
        // is 43 long. A browser hashes exactly the text between the tags, white space included, so
        // nothing may be trimmed.
        const std::string style = page.body.substr(open + 7, close - open - 7);
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(style.data()), style.size());
        // The macro's length counts the closing zero, so text can be used as a C string: 32 digest
        // bytes give 44 letters and the zero. A policy hash uses the standard alphabet with
        // padding, which is the ORIGINAL variant.
        char text[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(text, sizeof text, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
        EXPECT_NE(csp.find(std::string("style-src 'sha256-") + text + "'"), std::string::npos) << csp;
        EXPECT_EQ(page.body.find("style=\""), std::string::npos) << "an inline style attribute the policy would block";
    }
}

PF_STORE_SUITE(HttpHeadersTest);

}  // namespace
}  // namespace cloudtest
