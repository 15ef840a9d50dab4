// The account API from outside, over loopback, on both stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "cloud/auth/AuthErrors.h"
#include "cloud/auth/HashGate.h"
#include "support/RawConn.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

namespace ae = cloud::auth_error;
using nlohmann::json;

// Drives the account service over HTTP and checks the status, error code, message and lasting
// effect of its answers, from sign-up and sign-in to tokens, resets, address changes, limits and
// social sign-in. A test checks for its store, takes a server from the fixture and posts requests,
// often from a table whose row order matters because the rows share one server, store and clock.
// Expiries and limit windows are reached by advancing the server's clock, not by waiting. Mailed
// codes are read back from files in the outbox and posted to the route that uses them.
struct Case {
    const char* what;
    json body;
    int status;
    int code;
    const char* message;  // nullptr: not checked
};

// Compares one answer with its row and goes on after a mismatch, so a table reports all its
// failing rows in one run. A row for a successful answer expects code 0, and the raw body is
// printed because it usually says more than the number.
void ExpectAnswer(const Case& c, const Answer& a) {
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.raw;
    EXPECT_EQ(a.code(), c.code) << c.what << ": " << a.raw;
    if (c.message) {
        EXPECT_EQ(a.message(), c.message) << c.what;
    }
}

class AccountsTest : public StoreTest {};

// The mail in the outbox (the last by name), whole, and the code it carries (the text
// after "code=" in its link, else its indented line).
struct Mail {
    // A part that was not found stays empty, so a test that needs a code checks it for emptiness
    // or length, or posts it and sees it refused.
    std::string text, code, link;
};
// Declared ahead of its definition because both lookups below call it.
Mail ReadMail(const std::filesystem::path& file);
// File names stand in for age here. Mails written in the same clock tick do not sort by age, so a
// test that needs a certain mail empties the outbox first or asks by recipient with MailTo. The
// outbox directory has to exist, or the iterator throws.
Mail LastMail(const std::filesystem::path& outbox) {
    std::vector<std::filesystem::path> mails;
    for (const auto& e : std::filesystem::directory_iterator(outbox))
        if (e.path().extension() == ".eml") mails.push_back(e.path());
    std::sort(mails.begin(), mails.end());
    if (mails.empty()) return {};
    return ReadMail(mails.back());
}
// The last mail to `to` (by name).
Mail MailTo(const std::filesystem::path& outbox, const std::string& to) {
    std::vector<std::filesystem::path> mails;
    for (const auto& e : std::filesystem::directory_iterator(outbox))
        if (e.path().extension() == ".eml") mails.push_back(e.path());
    std::sort(mails.begin(), mails.end());
    for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
        Mail m = ReadMail(*it);
        if (m.text.find("To: " + to + "\r\n") != std::string::npos) return m;
    }
    return {};
}
Mail ReadMail(const std::filesystem::path& file) {
    std::ifstream in(file);
    Mail m;
    m.text.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto link = m.text.find("http://");
    // The link runs to the end of its line. Without a line end the count becomes huge and substr
    // stops at the end of the text.
    if (link != std::string::npos) m.link = m.text.substr(link, m.text.find("\r\n", link) - link);
    const auto at = m.link.find("code=");
    // With no link in the mail, m.link is empty, this search fails too, and the code is taken from
    // the indented line instead.
    if (at != std::string::npos) {
        // Skips the five characters of "code=" and takes all the rest, which works as long as the
        // code is the last thing in the link.
        m.code = m.link.substr(at + 5);
    } else if (auto line = m.text.find("\r\n    "); line != std::string::npos) {
        // The match starts at the line break, so 2 characters for it and 4 spaces are skipped. The
        // length of 43 is the one the password reset test asserts for a code.
        m.code = m.text.substr(line + 6, 43);
    }
    return m;
}

// Most rows carry two faults at once and expect the answer for the one checked first. Together
// they fix the order: missing e-mail, missing password, malformed e-mail, address in use, weak
// password.
TEST_P(AccountsTest, SignUpChecksInOrder) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    // The address has to exist before the table runs, or the "in use" rows would be judged on
    // their passwords.
    SignUp(s, "taken@example.com");
    const Case cases[] = {
        {"nothing", json::object(), 400, ae::kMissingEmail, ae::kMissingEmailText},
        {"empty e-mail beats missing password", {{"email", ""}}, 400, ae::kMissingEmail, ae::kMissingEmailText},
        {"missing password", {{"email", "x@example.com"}}, 400, ae::kMissingPassword, ae::kMissingPasswordText},
        {"missing password beats malformed e-mail", {{"email", "nope"}}, 400, ae::kMissingPassword, nullptr},
        {"malformed", {{"email", "nope"}, {"password", "123"}}, 400, ae::kInvalidEmail, ae::kInvalidEmailText},
        {"malformed beats in use", {{"email", "taken@@example.com"}, {"password", "123"}}, 400, ae::kInvalidEmail, nullptr},
        {"in use beats weak", {{"email", "taken@example.com"}, {"password", "123"}}, 400, ae::kEmailAlreadyInUse,
         ae::kEmailInUseText},
        {"in use, other case", {{"email", "TAKEN@example.com"}, {"password", "secret1"}}, 400, ae::kEmailAlreadyInUse,
         nullptr},
        {"weak", {{"email", "new@example.com"}, {"password", "12345"}}, 400, ae::kWeakPassword, ae::kWeakPasswordText},
        {"weak counts characters, not bytes", {{"email", "new@example.com"}, {"password", "\xc3\xa9\xc3\xa9\xc3\xa9"}},
         400, ae::kWeakPassword, nullptr},
        {"not a string", {{"email", 5}, {"password", "secret1"}}, 400, ae::kFailure, nullptr},
        {"ok", {{"email", "new@example.com"}, {"password", "123456"}}, 200, 0, nullptr},
    };
    for (const auto& c : cases) ExpectAnswer(c, s.Post("/v1/accounts:signUp", c.body));
}

TEST_P(AccountsTest, SignUpAnswersInTheHostedShape) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto a = s.Post("/v1/accounts:signUp", {{"email", "Shape@Example.com"}, {"password", "secret1"}});
    ASSERT_EQ(a.status, 200) << a.raw;
    // The address comes back as typed, although sign-in and the in-use check ignore its case.
    EXPECT_EQ(a.body["email"], "Shape@Example.com");
    EXPECT_EQ(a.body["displayName"], "");
    // The lifetime is a string of seconds, not a number. It matches the hour after which the
    // expiry test sees the ID token refused.
    EXPECT_EQ(a.body["expiresIn"], "3600");
    EXPECT_EQ(a.body["localId"].get<std::string>().size(), 28u);
    // Finding no character outside this set means the token can stand in a URL or a header without
    // escaping.
    EXPECT_EQ(a.body["idToken"].get<std::string>().find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_NE(a.body["idToken"], a.body["refreshToken"]);
}

// Every route that reads e-mail, password or a mailed code names the first
// field of the wrong type, before any other check, and only that one.
TEST_P(AccountsTest, AFieldOfTheWrongTypeIsNamedOnEveryRoute) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    struct RouteCase {
        const char* route;
        json body;
        const char* message;
    };
    // Where two fields are wrong, the expected message shows which is read first: e-mail before
    // password, display name before e-mail, the mailed code before the new password. The row with
    // only a password of true shows that the type check comes before the one for a missing e-mail.
    const RouteCase cases[] = {
        {"signUp", {{"email", 5}, {"password", 5}}, "INVALID_EMAIL: must be a string"},
        {"signUp", {{"email", "ann@example.com"}, {"password", json::array()}}, "INVALID_PASSWORD: must be a string"},
        {"signUp", {{"password", true}}, "INVALID_PASSWORD: must be a string"},
        {"signInWithPassword", {{"email", json::object()}}, "INVALID_EMAIL: must be a string"},
        {"signInWithPassword", {{"email", "nope"}, {"password", 1}}, "INVALID_PASSWORD: must be a string"},
        {"sendPasswordReset", {{"email", 1}}, "INVALID_EMAIL: must be a string"},
        {"update", {{"displayName", 1}, {"email", 1}}, "INVALID_DISPLAY_NAME: must be a string"},
        {"update", {{"email", 1}, {"password", 1}}, "INVALID_EMAIL: must be a string"},
        {"update", {{"displayName", "Ann"}, {"password", 1}}, "INVALID_PASSWORD: must be a string"},
        {"resetPassword", {{"oobCode", 1}, {"newPassword", 1}}, "INVALID_OOB_CODE: must be a string"},
        {"resetPassword", {{"oobCode", "x"}, {"newPassword", 1}}, "INVALID_PASSWORD: must be a string"},
        {"applyEmailCode", {{"oobCode", json::array()}}, "INVALID_OOB_CODE: must be a string"},
    };
    for (const auto& c : cases) {
        // Case keeps a bare pointer to its label, so the text needs a variable that lives until
        // ExpectAnswer returns.
        const std::string what = std::string(c.route) + " " + c.body.dump();
        // The ID token goes along on all routes so that the update rows get past authentication
        // and reach the field check.
        ExpectAnswer({what.c_str(), c.body, 400, ae::kFailure, c.message},
                     s.Post(std::string("/v1/accounts:") + c.route, c.body, u.idToken));
    }
}

TEST_P(AccountsTest, SignInWithPassword) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com", "secret1");
    // The unknown address and the wrong password expect the same code and text. The last row shows
    // that the address is matched without regard to case.
    const Case cases[] = {
        {"missing e-mail", {{"password", "x"}}, 400, ae::kMissingEmail, ae::kMissingEmailText},
        {"missing password", {{"email", "ann@example.com"}}, 400, ae::kMissingPassword, ae::kMissingPasswordText},
        {"malformed", {{"email", "ann"}, {"password", "x"}}, 400, ae::kInvalidEmail, ae::kInvalidEmailText},
        {"unknown", {{"email", "bob@example.com"}, {"password", "secret1"}}, 400, ae::kInvalidLoginCredentials,
         ae::kInvalidLoginCredentialsText},
        {"wrong password", {{"email", "ann@example.com"}, {"password", "secret2"}}, 400,
         ae::kInvalidLoginCredentials, ae::kInvalidLoginCredentialsText},
        {"ok, any case of the address", {{"email", "ANN@example.com"}, {"password", "secret1"}}, 200, 0, nullptr},
    };
    for (const auto& c : cases) ExpectAnswer(c, s.Post("/v1/accounts:signInWithPassword", c.body));
    // ExpectAnswer does not hand the body back, so one more sign-in is made to compare the
    // account's id with the one from sign-up.
    auto ok = s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "secret1"}});
    EXPECT_EQ(ok.body["localId"], u.uid);
}

// By default a wrong password and an unknown address are one answer, and both
// cost a password hash, so neither the code nor the time tells them apart;
// asked to, the service keeps the two codes apart.
TEST_P(AccountsTest, SignInTellsNobodyWhichAddressesHaveAccounts) {
    PF_SKIP_WITHOUT_STORE();
    for (const bool distinct : {false, true}) {
        auto opts = TestServer::Cheap();
        opts.distinctSignInErrors = distinct;
        auto& s = Server(opts);
        SignUp(s, distinct ? "dee@example.com" : "ann@example.com", "secret1");
        const std::string known = distinct ? "dee@example.com" : "ann@example.com";
        struct Row {
            const char* what;
            std::string email, password;
            int code;
            const char* message;
        };
        const Row rows[] = {
            {"wrong password", known, "secret2", distinct ? ae::kWrongPassword : ae::kInvalidLoginCredentials,
             distinct ? ae::kWrongPasswordText : ae::kInvalidLoginCredentialsText},
            {"unknown e-mail", "nobody@example.com", "secret2",
             distinct ? ae::kUserNotFound : ae::kInvalidLoginCredentials,
             distinct ? ae::kUserNotFoundText : ae::kInvalidLoginCredentialsText},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (distinct ? ", distinct" : ""));
            // The gate counts the hashes let through, so the difference across one request is its
            // cost in hashes. This checks equal work without measuring time, which would vary from
            // run to run.
            const size_t before = s.service().hasher().gate().passes();
            auto a = s.Post("/v1/accounts:signInWithPassword", {{"email", r.email}, {"password", r.password}});
            EXPECT_EQ(a.status, 400) << a.raw;
            EXPECT_EQ(a.code(), r.code);
            EXPECT_EQ(a.message(), r.message);
            // The unknown address's first miss also makes the stand-in hash.
            EXPECT_GE(s.service().hasher().gate().passes(), before + 1);
        }
        // Once the stand-in exists, a miss costs exactly one check, as a wrong password does.
        const size_t before = s.service().hasher().gate().passes();
        s.Post("/v1/accounts:signInWithPassword", {{"email", "ghost@example.com"}, {"password", "secret1"}});
        EXPECT_EQ(s.service().hasher().gate().passes(), before + 1);
    }
}

// Each password hash holds its whole memory cost: sixteen sign-ins at once on
// eight workers run no more hashes at a time than the budget has room for;
// the rest wait their turn and all go through.
TEST_P(AccountsTest, SignInsHashNoMoreAtOnceThanTheBudgetHolds) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Cheap();
    opts.argon2MemLimitBytes = 8 * 1024 * 1024;
    // Room for two hashes and one byte over: 16,777,217 bytes divided by 8,388,608 gives 2 slots,
    // and the remainder must not buy a third.
    opts.hashBudgetBytes = 2 * opts.argon2MemLimitBytes + 1;
    auto& s = Server(opts);
    // The service shows its gate read-only; the test takes slots in it itself.
    auto& gate = const_cast<cloud::HashGate&>(s.service().hasher().gate());
    EXPECT_EQ(gate.slots(), 2u);
    SignUp(s, "ann@example.com", "secret1");
    // Read after the sign-up, so that the hashing done for the new account stays out of the sums
    // below.
    const size_t hashedBefore = gate.passes();
    // The client threads only count; the test thread does the asserting once they are joined.
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    {
        // The test holds both slots, so every sign-in has to wait for one
        // rather than hash beside them, however the threads are scheduled.
        cloud::HashGate::Pass one(gate), two(gate);
        for (int i = 0; i < 16; ++i)
            threads.emplace_back([&] {
                httplib::Client c("127.0.0.1", s.port());
                // A request may sit at the gate until the test lets go of its slots and the
                // sign-ins ahead of it are done, so the client is given plenty of time.
                c.set_read_timeout(60);
                auto r = c.Post("/v1/accounts:signInWithPassword",
                                json{{"email", "ann@example.com"}, {"password", "secret1"}}.dump(), "application/json");
                if (r && r->status == 200) ++ok;
            });
        // Waits until at least one sign-in is queued at the gate, which proves that requests have
        // got that far. The deadline turns a sign-in that never arrives into a failed check rather
        // than a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (gate.waited() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        // EXPECT rather than ASSERT matters in this block: an early return would destroy threads
        // that are still joinable, and that ends the whole process.
        EXPECT_GT(gate.waited(), 0u) << "no sign-in reached the gate";
        // The two passes are the test's own. A third would mean a sign-in got its hash while both
        // slots were held.
        EXPECT_EQ(gate.passes(), hashedBefore + 2) << "a sign-in hashed while the budget was full";
    }
    // The joins come after the block because leaving it gives both slots back. Joining inside
    // would wait for sign-ins that are themselves waiting for those slots.
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok, 16);
    EXPECT_LE(gate.peak(), 2u);
    // Two passes held by the test and one for each of the 16 sign-ins: waiting in the queue costs
    // no extra pass, and no sign-in skips its check.
    EXPECT_EQ(gate.passes(), hashedBefore + 2 + 16);
}

TEST_P(AccountsTest, FailedSignInsAreLimitedPerAccountAndAddressAndPerAddress) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Cheap();
    // The two limits overlap: three failures close one account to one address, and five close the
    // address for all accounts. The steps below reach the first and then the second.
    opts.failuresPerAccountAddress = 3;
    opts.failuresPerAddress = 5;
    auto& s = Server(opts);
    SignUp(s, "ann@example.com", "secret1");
    auto wrong = json{{"email", "ann@example.com"}, {"password", "nope!!"}};
    auto right = json{{"email", "ann@example.com"}, {"password", "secret1"}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", wrong).code(), ae::kInvalidLoginCredentials);
    // Blocked from here now, even with the right password: the limit is checked first.
    auto blocked = s.Post("/v1/accounts:signInWithPassword", right);
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(blocked.code(), ae::kTooManyRequests);
    // The clock has not moved since the first failure, so the whole window is still to run.
    EXPECT_NE(blocked.message().find("Try again in 15 minutes."), std::string::npos) << blocked.raw;
    // From another address the right password goes through.
    EXPECT_EQ(PostFrom(s.port(), "127.0.0.2", "/v1/accounts:signInWithPassword", right).status, 200);
    // Unknown accounts count against the address: two more failures reach 5.
    auto other = json{{"email", "ghost@example.com"}, {"password", "secret1"}};
    // Three failures for ann and these two make 5, so the request after them is refused even
    // though this account has failed only twice.
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", other).code(), ae::kInvalidLoginCredentials);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", other).code(), ae::kInvalidLoginCredentials);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", other).code(), ae::kTooManyRequests);
    // The window passes and the account signs in again.
    s.clock().Advance(opts.failureWindowMs + 1);
    // One millisecond past the window the old failures no longer count, for the account or for the
    // address.
    auto ok = s.Post("/v1/accounts:signInWithPassword", right);
    EXPECT_EQ(ok.status, 200) << ok.raw;
}

// A stranger guessing from other addresses slows down, then stops, sign-ins
// from addresses the account has not used; the owner's own address (it
// signed up there) is never held up.
TEST_P(AccountsTest, AStrangersGuessesNeverLockTheOwnerOut) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Cheap();
    // Worked through, the first 4 failures on the account bring no delay, the 5th brings 1 second,
    // the 6th 2 seconds and the 7th 4 seconds. The 8th would bring 8 seconds but is held at the
    // cap of 4, and the 9th reaches the account's limit. No single stranger gets past 3 failures,
    // which is why the guesses move from address to address.
    opts.failuresPerAccountAddress = 3;
    opts.accountSlowAfter = 4;
    opts.accountMaxDelayMs = 4000;
    opts.failuresPerAccount = 9;
    auto& s = Server(opts);
    const char* owner = "127.0.0.1";
    // The sign-up is sent from the owner's address because that is what makes the address known to
    // the account. Signing up from elsewhere would leave the owner's later rows waiting like a
    // stranger's.
    ASSERT_EQ(PostFrom(s.port(), owner, "/v1/accounts:signUp", {{"email", "ann@example.com"}, {"password", "secret1"}})
                  .status, 200);
    struct Row {
        const char* what;
        int64_t advanceMs;
        const char* from;
        bool rightPassword;
        int status;
        int code;
    };
    // The rows form one timeline, so adding, dropping or moving one shifts the failure count and
    // the delays after it. Refused requests do not raise the count: four are refused before the
    // 9th failure, and counting them would reach the limit of 9 too early.
    const Row rows[] = {
        {"stranger A guesses", 0, "127.0.0.2", false, 400, ae::kInvalidLoginCredentials},
        {"A again", 0, "127.0.0.2", false, 400, ae::kInvalidLoginCredentials},
        {"A a third time", 0, "127.0.0.2", false, 400, ae::kInvalidLoginCredentials},
        {"A has used up its pair", 0, "127.0.0.2", false, 429, ae::kTooManyRequests},
        {"stranger B: the 4th failure on the account", 0, "127.0.0.3", false, 400, ae::kInvalidLoginCredentials},
        {"B: the 5th starts the delay", 0, "127.0.0.3", false, 400, ae::kInvalidLoginCredentials},
        {"B at once: the delay holds", 0, "127.0.0.3", false, 429, ae::kTooManyRequests},
        {"the owner from its own address", 0, owner, true, 200, 0},
        {"the owner's password from a new address waits too", 0, "127.0.0.9", true, 429, ae::kTooManyRequests},
        {"a second later B may guess again", 1000, "127.0.0.3", false, 400, ae::kInvalidLoginCredentials},
        {"the delay has doubled", 1000, "127.0.0.4", false, 429, ae::kTooManyRequests},
        {"after it, C guesses", 1000, "127.0.0.4", false, 400, ae::kInvalidLoginCredentials},
        {"the owner again", 0, owner, true, 200, 0},
        {"the delay reaches its cap", 4000, "127.0.0.5", false, 400, ae::kInvalidLoginCredentials},
        {"and stays there: the 9th failure", 4000, "127.0.0.6", false, 400, ae::kInvalidLoginCredentials},
        {"past the account's limit nothing from elsewhere is checked", 60000, "127.0.0.7", true, 429,
         ae::kTooManyRequests},
        {"the owner, all the same", 0, owner, true, 200, 0},
    };
    for (const auto& r : rows) {
        s.clock().Advance(r.advanceMs);
        json body{{"email", "ann@example.com"}, {"password", r.rightPassword ? "secret1" : "guess!!"}};
        auto a = PostFrom(s.port(), r.from, "/v1/accounts:signInWithPassword", body);
        EXPECT_EQ(a.status, r.status) << r.what << ": " << a.raw;
        EXPECT_EQ(a.code(), r.code) << r.what;
    }
}

// 32 wrong passwords at once from one address: the count and the check are
// one step in the store, so no more than the limit reach the password check.
TEST_P(AccountsTest, ParallelGuessesAreCountedBeforeAnyIsChecked) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();  // the default limit: 10 per account and address
    SignUp(s, "ann@example.com", "secret1");
    // Each answer falls into one of three counters, so a dropped connection or an unexpected error
    // shows up in "other" instead of going missing from the sums.
    std::atomic<int> wrong{0}, refused{0}, other{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 32; ++i)
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", s.port());
            auto r = c.Post("/v1/accounts:signInWithPassword",
                            json{{"email", "ann@example.com"}, {"password", "guess!!"}}.dump(), "application/json");
            // The last argument turns parse exceptions off, since one escaping a thread would end
            // the process. A failed request or a body that is not JSON leads to code 0 and is
            // counted as other, so r->status below is read only when there is a response.
            auto j = r ? json::parse(r->body, nullptr, false) : json();
            const int code = j.is_object() && j.contains("error") ? j["error"].value("code", 0) : 0;
            if (code == ae::kInvalidLoginCredentials) ++wrong;
            else if (code == ae::kTooManyRequests && r->status == 429) ++refused;
            else ++other;
        });
    for (auto& t : threads) t.join();
    // With 10 attempts allowed, 10 of the 32 get an answer about the password and 22 are refused.
    // Counting only after the check would let more requests slip in while the first ones were
    // still hashing.
    EXPECT_EQ(wrong.load(), 10);
    EXPECT_EQ(refused.load(), 22);
    EXPECT_EQ(other.load(), 0);
}

TEST_P(AccountsTest, ResetMailsAndSignUpsAreLimitedPerClient) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Cheap();
    opts.resetMailsPerEmail = 2;
    opts.resetMailsPerClient = 3;
    opts.signUpsPerClient = 3;
    auto& s = Server(opts);
    // These three sign-ups create the accounts the reset rows need and also use up the whole
    // sign-up allowance of 127.0.0.8.
    for (const char* who : {"ann@example.com", "bob@example.com", "cy@example.com"})
        ASSERT_EQ(PostFrom(s.port(), "127.0.0.8", "/v1/accounts:signUp", {{"email", who}, {"password", "secret1"}})
                      .status, 200);
    struct Row {
        const char* what;
        const char* from;
        const char* target;
        json body;
        int status;
        int code;
    };
    const char* reset = "/v1/accounts:sendPasswordReset";
    const char* signUp = "/v1/accounts:signUp";
    const Row rows[] = {
        {"a fourth sign-up from one client", "127.0.0.8", signUp, {{"email", "dee@example.com"}, {"password", "secret1"}},
         429, ae::kTooManyRequests},
        {"from another client", "127.0.0.9", signUp, {{"email", "dee@example.com"}, {"password", "secret1"}}, 200, 0},
        {"a mail to ann", "127.0.0.2", reset, {{"email", "ann@example.com"}}, 200, 0},
        {"another to ann from elsewhere", "127.0.0.3", reset, {{"email", "ann@example.com"}}, 200, 0},
        {"a third to ann", "127.0.0.4", reset, {{"email", "ann@example.com"}}, 429, ae::kTooManyRequests},
        {"unknown addresses count for the client", "127.0.0.2", reset, {{"email", "ghost@example.com"}}, 200, 0},
        {"the client's third", "127.0.0.2", reset, {{"email", "bob@example.com"}}, 200, 0},
        {"the client's fourth", "127.0.0.2", reset, {{"email", "cy@example.com"}}, 429, ae::kTooManyRequests},
    };
    for (const auto& r : rows) {
        auto a = PostFrom(s.port(), r.from, r.target, r.body);
        EXPECT_EQ(a.status, r.status) << r.what << ": " << a.raw;
        EXPECT_EQ(a.code(), r.code) << r.what;
    }
    size_t mails = 0;
    for (const auto& e : std::filesystem::directory_iterator(s.outbox())) mails += e.path().extension() == ".eml";
    EXPECT_EQ(mails, 3u);
    // An hour later the client may ask again.
    s.clock().Advance(opts.perClientWindowMs);
    // Cy was refused only because of the client's count, so the same request goes through once the
    // window has passed.
    EXPECT_EQ(PostFrom(s.port(), "127.0.0.2", reset, {{"email", "cy@example.com"}}).status, 200);
}

TEST_P(AccountsTest, IdTokenExpiresAfterAnHourAndRefreshes) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), u.idToken).status, 200);
    // Stops one millisecond short of the hour, and the next advance lands exactly on it: the token
    // is still good at 3,599,999 ms and expired at 3,600,000.
    s.clock().Advance(60 * 60 * 1000 - 1);
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), u.idToken).status, 200);
    s.clock().Advance(1);
    auto expired = s.Post("/v1/accounts:lookup", json::object(), u.idToken);
    EXPECT_EQ(expired.status, 401);
    // An expired token has a code of its own, so a client can tell it should refresh; a garbled or
    // missing one is reported as invalid further down.
    EXPECT_EQ(expired.code(), ae::kUserTokenExpired);

    // The refresh token outlives the ID token and needs no valid ID token beside it.
    auto refreshed = s.Post("/v1/token", {{"refreshToken", u.refreshToken}});
    ASSERT_EQ(refreshed.status, 200) << refreshed.raw;
    EXPECT_EQ(refreshed.body["localId"], u.uid);
    auto look = s.Post("/v1/accounts:lookup", json::object(), refreshed.body["idToken"]);
    ASSERT_EQ(look.status, 200);
    EXPECT_EQ(look.body["users"][0]["email"], "ann@example.com");

    // An ID token is refused here although it is fresh and belongs to the account: the two kinds
    // of token are not interchangeable.
    const Case bad[] = {
        {"no refresh token", json::object(), 400, ae::kFailure, nullptr},
        {"unknown refresh token", {{"refreshToken", "x"}}, 401, ae::kInvalidUserToken, nullptr},
        {"an ID token is no refresh token", {{"refreshToken", refreshed.body["idToken"]}}, 401, ae::kInvalidUserToken,
         nullptr},
    };
    for (const auto& c : bad) ExpectAnswer(c, s.Post("/v1/token", c.body));
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), "garbage").code(), ae::kInvalidUserToken);
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object()).code(), ae::kInvalidUserToken);
}

TEST_P(AccountsTest, RefreshTokensEndUnusedAfter30DaysAndAYearAfterSignIn) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    // Held in 64 bits because 30 days are 2,592,000,000 ms, more than a signed 32-bit integer can
    // hold.
    constexpr int64_t kDay = 24 * 60 * 60 * 1000;
    auto idle = SignUp(s, "idle@example.com");
    auto busy = SignUp(s, "busy@example.com");
    struct Step {
        const char* what;
        int64_t advanceMs;
        const TestUser* who;
        int status;
        int code;
    };
    // Time runs on from the sign-ups; each row refreshes one of the two sessions.
    const Step steps[] = {
        {"busy, a moment before 30 days", 30 * kDay - 1, &busy, 200, 0},
        {"idle, unused for 30 days: expired", 1, &idle, 401, ae::kUserTokenExpired},
        {"an expired token is gone", 0, &idle, 401, ae::kInvalidUserToken},
        {"busy, a moment before 30 days after its last use", 30 * kDay - 2, &busy, 200, 0},
        {"busy, 30 days after its last use", 30 * kDay, &busy, 401, ae::kUserTokenExpired},
    };
    for (const auto& st : steps) {
        s.clock().Advance(st.advanceMs);
        auto a = s.Post("/v1/token", {{"refreshToken", st.who->refreshToken}});
        EXPECT_EQ(a.status, st.status) << st.what << ": " << a.raw;
        EXPECT_EQ(a.code(), st.code) << st.what;
    }
    // However often it is used, a session ends a year after its sign-in.
    auto yearly = SignUp(s, "yearly@example.com");
    // Refreshes every 20 days, from day 20 to day 360, so the session never gets near the 30
    // unused days. The same refresh token is sent each time: refreshing does not replace it.
    for (int day = 20; day < 365; day += 20) {
        s.clock().Advance(20 * kDay);
        ASSERT_EQ(s.Post("/v1/token", {{"refreshToken", yearly.refreshToken}}).status, 200) << "day " << day;
    }
    // Day 365, only 5 days after the last use, so it must be the limit of a year that ends the
    // session.
    s.clock().Advance(5 * kDay);
    EXPECT_EQ(s.Post("/v1/token", {{"refreshToken", yearly.refreshToken}}).code(), ae::kUserTokenExpired);
}

TEST_P(AccountsTest, SignOutEndsThatSessionOnly) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto phone = SignUp(s, "ann@example.com");
    // A second session for the same account. The password is the one SignUp uses when none is
    // given.
    auto pc = s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "secret1"}});
    ASSERT_EQ(pc.status, 200);
    const Case cases[] = {
        {"no refresh token", json::object(), 400, ae::kFailure, nullptr},
        {"not a string", {{"refreshToken", 5}}, 400, ae::kFailure, nullptr},
        {"an unknown token: already signed out", {{"refreshToken", "x"}}, 200, 0, nullptr},
        {"the phone's session", {{"refreshToken", phone.refreshToken}}, 200, 0, nullptr},
        {"again", {{"refreshToken", phone.refreshToken}}, 200, 0, nullptr},
    };
    // All rows carry the phone's ID token. By the last one that session has already ended and the
    // answer is still 200, so a client can repeat a sign-out whose answer got lost.
    for (const auto& c : cases) ExpectAnswer(c, s.Post("/v1/accounts:signOut", c.body, phone.idToken));
    // Both tokens of the session must die. If the ID token lived on, the phone could keep using
    // the account for the rest of the hour.
    EXPECT_EQ(s.Post("/v1/token", {{"refreshToken", phone.refreshToken}}).code(), ae::kInvalidUserToken);
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), phone.idToken).code(), ae::kInvalidUserToken);
    // The other device stays signed in.
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), pc.body["idToken"]).status, 200);
    EXPECT_EQ(s.Post("/v1/token", {{"refreshToken", pc.body["refreshToken"]}}).status, 200);
}

TEST_P(AccountsTest, SensitiveChangesNeedARecentSignIn) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    // Exactly five minutes after the sign-up, the sign-in no longer counts as recent.
    s.clock().Advance(5 * 60 * 1000);
    // A refreshed token keeps the time of the sign-in it came from.
    auto fresh = s.Post("/v1/token", {{"refreshToken", u.refreshToken}});
    std::string token = fresh.body["idToken"];
    const Case cases[] = {
        {"display name is not sensitive", {{"displayName", "Ann"}}, 200, 0, nullptr},
        {"e-mail", {{"email", "new@example.com"}}, 400, ae::kRequiresRecentLogin, ae::kRecentLoginText},
        {"password", {{"password", "secret2"}}, 400, ae::kRequiresRecentLogin, ae::kRecentLoginText},
    };
    // The ID token itself is valid, as the display name row shows, so the refusals come from the
    // age of the sign-in alone.
    for (const auto& c : cases) ExpectAnswer(c, s.Post("/v1/accounts:update", c.body, token));
    ExpectAnswer({"delete", json::object(), 400, ae::kRequiresRecentLogin, ae::kRecentLoginText},
                 s.Post("/v1/accounts:delete", json::object(), token));
    // After signing in again the same requests go through.
    auto again = s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "secret1"}});
    auto ok = s.Post("/v1/accounts:update", {{"email", "new@example.com"}}, again.body["idToken"]);
    EXPECT_EQ(ok.status, 200) << ok.raw;
}

// A password reset proves the address: the code went there.
void ProveAddress(TestServer& s, const std::string& email) {
    // Leaves the reset mail as the only one in the outbox. A test that still needs a code from an
    // earlier mail must read it before calling this.
    std::filesystem::remove_all(s.outbox());
    ASSERT_EQ(s.Post("/v1/accounts:sendPasswordReset", {{"email", email}}).status, 200);
    // The password ends up as "secret1" whatever it was before, and sessions opened earlier end,
    // so callers sign in again afterwards. The mail also counts against the address's hourly
    // limit. A failed ASSERT here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(s.Post("/v1/accounts:resetPassword", {{"oobCode", MailTo(s.outbox(), email).code}, {"newPassword", "secret1"}})
                  .status,
              200);
}

TEST_P(AccountsTest, UpdateValidatesAndRevokesOldTokens) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto ann = SignUp(s, "ann@example.com");
    SignUp(s, "bob@example.com");
    ProveAddress(s, "bob@example.com");
    const Case cases[] = {
        {"nothing to update", json::object(), 400, ae::kFailure, nullptr},
        {"empty e-mail", {{"email", ""}}, 400, ae::kMissingEmail, nullptr},
        {"malformed e-mail", {{"email", "ann"}}, 400, ae::kInvalidEmail, ae::kInvalidEmailText},
        {"weak password", {{"password", "12345"}}, 400, ae::kWeakPassword, ae::kWeakPasswordText},
        {"long display name", {{"displayName", std::string(300, 'x')}}, 400, ae::kFailure, nullptr},
    };
    // None of the refused updates may end the session: the successful one below still uses the
    // same ID token.
    for (const auto& c : cases) ExpectAnswer(c, s.Post("/v1/accounts:update", c.body, ann.idToken));

    // A new password ends the account's earlier sessions, including the one that asked. The answer
    // carries a new ID token so that the caller stays signed in.
    auto changed = s.Post("/v1/accounts:update", {{"password", "secret2"}, {"displayName", "Ann"}}, ann.idToken);
    ASSERT_EQ(changed.status, 200) << changed.raw;
    EXPECT_EQ(changed.body["displayName"], "Ann");
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), ann.idToken).code(), ae::kInvalidUserToken);
    EXPECT_EQ(s.Post("/v1/token", {{"refreshToken", ann.refreshToken}}).code(), ae::kInvalidUserToken);
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), changed.body["idToken"]).status, 200);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "secret1"}}).code(),
              ae::kInvalidLoginCredentials);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "secret2"}}).status,
              200);
}

// A change of address counts only once the code mailed to the new address is
// used; the old address is told and can keep itself, even after.
TEST_P(AccountsTest, ANewAddressCountsOnceItsMailedCodeIsUsed) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto ann = SignUp(s, "ann@example.com");
    auto signIn = [&](const std::string& email) {
        return s.Post("/v1/accounts:signInWithPassword", {{"email", email}, {"password", "secret1"}});
    };
    auto asked = s.Post("/v1/accounts:update", {{"email", "ann.new@example.com"}}, ann.idToken);
    ASSERT_EQ(asked.status, 200) << asked.raw;
    // The answer keeps the old address as the account's e-mail and names the new one only as
    // pending. Until the code is used, lookup and sign-in go by the old address too, and the
    // session that asked stays valid.
    EXPECT_EQ(asked.body["email"], "ann@example.com");
    EXPECT_EQ(asked.body["pendingEmail"], "ann.new@example.com");
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), ann.idToken).body["users"][0]["email"], "ann@example.com");
    EXPECT_EQ(signIn("ann.new@example.com").code(), ae::kInvalidLoginCredentials);
    EXPECT_EQ(signIn("ann@example.com").status, 200);

    // The change sends two mails with different codes: one to the new address to confirm it, and
    // one to the old address to take the change back.
    const Mail confirm = MailTo(s.outbox(), "ann.new@example.com");
    const Mail notice = MailTo(s.outbox(), "ann@example.com");
    ASSERT_FALSE(confirm.code.empty()) << confirm.text;
    ASSERT_FALSE(notice.code.empty()) << notice.text;
    EXPECT_NE(confirm.link.find("/email?code="), std::string::npos) << confirm.link;
    EXPECT_NE(notice.text.find("ann.new@example.com"), std::string::npos);
    // With one shared code, the notice to the old address could be used to confirm the change.
    EXPECT_NE(confirm.code, notice.code);

    const Case codes[] = {
        {"a guess", {{"oobCode", "guess"}}, 400, ae::kInvalidCredential, nullptr},
        {"no code", json::object(), 400, ae::kInvalidCredential, nullptr},
        {"the new address's code", {{"oobCode", confirm.code}}, 200, 0, nullptr},
        {"used once only", {{"oobCode", confirm.code}}, 400, ae::kInvalidCredential, nullptr},
    };
    // The wrong guess and the missing code come first and must not use up the real one. Sending
    // the real code twice then shows that it works only once.
    for (const auto& c : codes) ExpectAnswer(c, s.Post("/v1/accounts:applyEmailCode", c.body));
    EXPECT_EQ(signIn("ann.new@example.com").status, 200);
    EXPECT_EQ(signIn("ann@example.com").code(), ae::kInvalidLoginCredentials);
    // New sign-in data: the sessions from before have ended.
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), ann.idToken).code(), ae::kInvalidUserToken);

    // The old address's code brings it back, after the confirmation too.
    auto undo = s.Post("/v1/accounts:applyEmailCode", {{"oobCode", notice.code}});
    ASSERT_EQ(undo.status, 200) << undo.raw;
    EXPECT_EQ(undo.body["email"], "ann@example.com");
    EXPECT_EQ(signIn("ann@example.com").status, 200);
    EXPECT_EQ(signIn("ann.new@example.com").code(), ae::kInvalidLoginCredentials);

    // A code not used in time is gone; the account keeps its address.
    auto fresh = signIn("ann@example.com");
    std::filesystem::remove_all(s.outbox());
    ASSERT_EQ(s.Post("/v1/accounts:update", {{"email", "ann.late@example.com"}}, fresh.body["idToken"]).status, 200);
    const std::string late = MailTo(s.outbox(), "ann.late@example.com").code;
    // The code is refused once it is exactly 24 hours old. The pending address goes with it, and
    // sign-in with the old one still works.
    s.clock().Advance(24 * 60 * 60 * 1000);
    EXPECT_EQ(s.Post("/v1/accounts:applyEmailCode", {{"oobCode", late}}).code(), ae::kInvalidCredential);
    EXPECT_EQ(signIn("ann@example.com").status, 200);
}

// Nobody takes an address without proving it; one held without proof never
// shuts its owner out, and one proven is nobody else's.
TEST_P(AccountsTest, AnUnprovenAddressNeverBlocksItsOwner) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto mallory = SignUp(s, "mallory@example.com");
    // Asking for someone else's address takes nothing from them.
    ASSERT_EQ(s.Post("/v1/accounts:update", {{"email", "alice@example.com"}}, mallory.idToken).status, 200);
    // The pending request does not reserve the address, so a sign-up there succeeds as if nobody
    // had asked for it.
    EXPECT_EQ(s.Post("/v1/accounts:signUp", {{"email", "alice@example.com"}, {"password", "secret1"}}).status, 200);

    // An address signed up by someone who never proved it: its owner claims it
    // from an account of their own with the code mailed there.
    SignUp(s, "carol@example.com", "squatter1");
    // The real owner needs an account of her own to claim from, since the squatter's password is
    // unknown to her.
    auto carol = SignUp(s, "carol.other@example.com");
    auto claim = s.Post("/v1/accounts:update", {{"email", "CAROL@example.com"}}, carol.idToken);
    ASSERT_EQ(claim.status, 200) << claim.raw;
    // The claim is written in capitals to show that it still meets the squatter's lower-case
    // address. The mail keeps the spelling of the request, so MailTo is given the same capitals.
    ASSERT_EQ(s.Post("/v1/accounts:applyEmailCode", {{"oobCode", MailTo(s.outbox(), "CAROL@example.com").code}}).status,
              200);
    // After the claim the address leads to carol's own account with her own password, and the
    // squatter's password no longer opens anything there.
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "carol@example.com"}, {"password", "secret1"}}).body["localId"],
              carol.uid);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "carol@example.com"}, {"password", "squatter1"}}).code(),
              ae::kInvalidLoginCredentials);

    // Proven now: nobody else may take it. Asking for it is answered as for
    // any address (nobody learns it is taken), and the code mailed there is refused.
    auto dave = SignUp(s, "dave@example.com");
    auto ask = s.Post("/v1/accounts:update", {{"email", "carol@example.com"}}, dave.idToken);
    ASSERT_EQ(ask.status, 200) << ask.raw;
    EXPECT_EQ(ask.body["pendingEmail"], "carol@example.com");
    // The refusal comes only when the code is used. By then the caller has shown that they read
    // the mailbox, so the answer gives nothing away to a stranger. The lower-case spelling picks
    // dave's mail and not carol's earlier one.
    EXPECT_EQ(s.Post("/v1/accounts:applyEmailCode", {{"oobCode", MailTo(s.outbox(), "carol@example.com").code}}).code(),
              ae::kEmailAlreadyInUse);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "carol@example.com"}, {"password", "secret1"}}).body["localId"],
              carol.uid);
    // Once alice has proven her address, the code mallory had mailed to it
    // takes nothing from her either.
    const std::string older = MailTo(s.outbox(), "alice@example.com").code;
    // Alice's account was unproven when the code was mailed. The proof comes later and still wins,
    // so what counts is the state at the time the code is used.
    ProveAddress(s, "alice@example.com");
    EXPECT_EQ(s.Post("/v1/accounts:applyEmailCode", {{"oobCode", older}}).code(), ae::kEmailAlreadyInUse);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "alice@example.com"}, {"password", "secret1"}}).status,
              200);
}

// Whether an address has an account, proven or not, shows in no answer to a
// reset or a change of address: the same status and body for each (the
// address echoed as asked), and the same limits; only the mails differ. With
// distinct errors (for trials) the old answers come back.
TEST_P(AccountsTest, ResetAndAddressRequestsTellNobodyWhoHasAnAccount) {
    PF_SKIP_WITHOUT_STORE();
    for (const bool distinct : {false, true}) {
        SCOPED_TRACE(distinct ? "distinct errors" : "by default");
        auto opts = TestServer::Cheap();
        opts.resetMailsPerEmail = 2;
        opts.distinctSignInErrors = distinct;
        auto& s = Server(opts);
        // Both rounds share the store: each has addresses of its own.
        const std::string p = distinct ? "d." : "";
        SignUp(s, p + "proven@example.com");
        ProveAddress(s, p + "proven@example.com");
        SignUp(s, p + "Mixed.Case@example.com");
        // Otherwise the proven address would start with one mail already counted and be refused at
        // its second request, unlike the other two rows.
        s.clock().Advance(opts.perClientWindowMs);  // the proof's mail no longer counts
        std::filesystem::remove_all(s.outbox());
        struct Row {
            std::string email;  // as asked for
            bool account;
            bool proven;
        };
        const Row rows[] = {
            {p + "proven@example.com", true, true},
            {p + "mixed.case@EXAMPLE.com", true, false},  // an account, spelled otherwise
            {p + "nobody@example.com", false, false},
        };
        const std::string reset = "/v1/accounts:sendPasswordReset";
        for (const auto& r : rows) {
            SCOPED_TRACE(r.email);
            // Two requests use up the allowance of resetMailsPerEmail, so the one after the loop
            // is over it. With distinct errors, an unknown address is refused both times and the
            // third request is still 429: the count is kept before the account is looked up.
            for (int i = 0; i < 2; ++i) {
                auto a = s.Post(reset, {{"email", r.email}});
                if (distinct && !r.account) {
                    EXPECT_EQ(a.code(), ae::kUserNotFound) << a.raw;
                } else {
                    EXPECT_EQ(a.status, 200) << a.raw;
                    if (!distinct) {
                        // The whole body is compared, not just one field, so an extra field that
                        // differs for unknown addresses would show up here.
                        EXPECT_EQ(a.body, json({{"email", r.email}}));
                    }
                }
            }
            // The third to one address is over its limit, account or not.
            ExpectAnswer({"third", {}, 429, ae::kTooManyRequests, nullptr}, s.Post(reset, {{"email", r.email}}));
        }
        size_t mails = 0;
        for (const auto& e : std::filesystem::directory_iterator(s.outbox())) mails += e.path().extension() == ".eml";
        EXPECT_EQ(mails, 4u);  // two to each account, none to nobody@

        // Asking for an address: a proven one held by another account is
        // answered as a free one, and counted the same.
        s.clock().Advance(opts.perClientWindowMs);
        // The sign-up follows the jump in time because an address change needs a recent sign-in.
        auto asker = SignUp(s, p + "asker@example.com");
        for (const auto& r : rows) {
            SCOPED_TRACE("change to " + r.email);
            auto a = s.Post("/v1/accounts:update", {{"email", r.email}}, asker.idToken);
            // Only a proven address is reported as taken. The unproven account's address can still
            // be claimed, so it is answered like a free one in both modes.
            if (distinct && r.proven) {
                EXPECT_EQ(a.code(), ae::kEmailAlreadyInUse) << a.raw;
                continue;
            }
            ASSERT_EQ(a.status, 200) << a.raw;
            EXPECT_EQ(a.body["pendingEmail"], r.email);
            EXPECT_EQ(a.body["email"], p + "asker@example.com");
            // The asker's answer looks the same for a taken address, and a code is mailed there
            // too. Only the mailbox's owner learns more.
            EXPECT_FALSE(MailTo(s.outbox(), r.email).code.empty());
        }
        // Two mails to one address an hour: the third is refused, taken or not.
        for (const auto& r : rows) {
            SCOPED_TRACE("again to " + r.email);
            // With distinct errors the proven address was refused outright above, so it has no
            // pending change to repeat.
            if (distinct && r.proven) continue;
            // The loop above sent the first mail to this address, so this is the second and the
            // next request is the third.
            EXPECT_EQ(s.Post("/v1/accounts:update", {{"email", r.email}}, asker.idToken).status, 200);
            ExpectAnswer({"over the address's mails", {}, 429, ae::kTooManyRequests, nullptr},
                         s.Post("/v1/accounts:update", {{"email", r.email}}, asker.idToken));
        }
    }
}

// Anyone signed in may name any address; the mails it gets are counted with
// its reset mails, so nobody can flood a stranger's mailbox.
TEST_P(AccountsTest, AddressConfirmationsCountAgainstTheAddresssMails) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Cheap();
    opts.resetMailsPerEmail = 2;
    auto& s = Server(opts);
    auto ann = SignUp(s, "ann@example.com");
    SignUp(s, "eve@example.com");
    const std::string reset = "/v1/accounts:sendPasswordReset";
    // The reset is the first mail to eve and ann's request the second. The third is refused
    // although it comes by another route and in another spelling, and after it a reset is refused
    // as well.
    EXPECT_EQ(s.Post(reset, {{"email", "eve@example.com"}}).status, 200);
    EXPECT_EQ(s.Post("/v1/accounts:update", {{"email", "eve@example.com"}}, ann.idToken).status, 200);
    auto third = s.Post("/v1/accounts:update", {{"email", "EVE@example.com"}}, ann.idToken);
    EXPECT_EQ(third.status, 429) << third.raw;
    EXPECT_EQ(third.code(), ae::kTooManyRequests);
    EXPECT_EQ(s.Post(reset, {{"email", "eve@example.com"}}).code(), ae::kTooManyRequests);
    // The limit belongs to the address that gets the mail, not to the account that asks, so ann
    // can still name another one.
    EXPECT_EQ(s.Post("/v1/accounts:update", {{"email", "ann.other@example.com"}}, ann.idToken).status, 200);
}

// The mail's link opens a page with a button; only the button uses the code.
TEST_P(AccountsTest, TheAddressPageUsesTheCodeOnlyWhenAsked) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto ann = SignUp(s, "ann@example.com");
    ASSERT_EQ(s.Post("/v1/accounts:update", {{"email", "ann2@example.com"}}, ann.idToken).status, 200);
    const Mail m = MailTo(s.outbox(), "ann2@example.com");
    // Cuts scheme, host and port off the link, since Call takes only the path and query.
    const std::string target = m.link.substr(m.link.find("/email"));
    auto form = s.Call("GET", target);
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.raw.find("value=\"" + m.code + "\""), std::string::npos) << form.raw;
    // Opening the page must not confirm anything: mail programs and link previews may fetch a link
    // without the reader asking for it.
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "ann2@example.com"}, {"password", "secret1"}}).code(),
              ae::kInvalidLoginCredentials);
    httplib::Client c("127.0.0.1", s.port());
    // A wrong code gets status 400 and leaves the real one usable for the next request.
    auto bad = c.Post("/email", "code=guess", "application/x-www-form-urlencoded");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    auto done = c.Post("/email", "code=" + m.code, "application/x-www-form-urlencoded");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200);
    EXPECT_NE(done->body.find("ann2@example.com"), std::string::npos) << done->body;
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "ann2@example.com"}, {"password", "secret1"}}).status,
              200);
}

TEST_P(AccountsTest, DeleteEndsTheAccountAndItsTokens) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    // The deletion goes through because the sign-up just before counts as a recent sign-in.
    EXPECT_EQ(s.Post("/v1/accounts:delete", json::object(), u.idToken).status, 200);
    EXPECT_EQ(s.Post("/v1/accounts:lookup", json::object(), u.idToken).code(), ae::kInvalidUserToken);
    EXPECT_EQ(s.Post("/v1/token", {{"refreshToken", u.refreshToken}}).code(), ae::kInvalidUserToken);
    // A deleted account answers like an address that never had one, and the sign-up after it shows
    // that the address is free again.
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "secret1"}}).code(),
              ae::kInvalidLoginCredentials);
    EXPECT_EQ(s.Post("/v1/accounts:signUp", {{"email", "ann@example.com"}, {"password", "secret1"}}).status, 200);
}

TEST_P(AccountsTest, PasswordResetMailsACodeThatWorksOnce) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const Case cases[] = {
        {"missing", json::object(), 400, ae::kMissingEmail, ae::kMissingEmailText},
        {"malformed", {{"email", "ann"}}, 400, ae::kInvalidEmail, ae::kInvalidEmailText},
        {"unknown: answered as a known one, and nothing mailed", {{"email", "bob@example.com"}}, 200, 0, nullptr},
    };
    // The last row returns 200 for an unknown address, so the answer alone cannot show that
    // nothing was sent; the outbox check below does.
    for (const auto& c : cases) ExpectAnswer(c, s.Post("/v1/accounts:sendPasswordReset", c.body));
    // The directory appears with the first mail, so this has to run before the request for ann's
    // address.
    EXPECT_FALSE(std::filesystem::exists(s.outbox()));

    ASSERT_EQ(s.Post("/v1/accounts:sendPasswordReset", {{"email", "ann@example.com"}}).status, 200);
    std::vector<std::filesystem::path> mails;
    // Takes all files and not only the .eml ones, so that a leftover temporary file would make the
    // count wrong.
    for (const auto& e : std::filesystem::directory_iterator(s.outbox())) mails.push_back(e.path());
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].extension(), ".eml");
    const Mail mail = LastMail(s.outbox());
    EXPECT_NE(mail.text.find("To: ann@example.com\r\n"), std::string::npos);
    // The empty line is what separates the headers of a mail from its text.
    EXPECT_NE(mail.text.find("\r\n\r\n"), std::string::npos);
    const std::string code = mail.code;
    ASSERT_EQ(code.size(), 43u) << mail.text;

    // The code is valid but the password too short. The refusal must not use up the code, because
    // the next request succeeds with it.
    EXPECT_EQ(s.Post("/v1/accounts:resetPassword", {{"oobCode", code}, {"newPassword", "123"}}).code(), ae::kWeakPassword);
    EXPECT_EQ(s.Post("/v1/accounts:resetPassword", {{"oobCode", code}, {"newPassword", "brand-new"}}).status, 200);
    EXPECT_EQ(s.Post("/v1/accounts:resetPassword", {{"oobCode", code}, {"newPassword", "again-new"}}).code(),
              ae::kInvalidCredential);
    // A reset also ends sessions that were open before it, so whoever knew the old password does
    // not stay signed in.
    EXPECT_EQ(s.Post("/v1/token", {{"refreshToken", u.refreshToken}}).code(), ae::kInvalidUserToken);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "brand-new"}}).status,
              200);
}

// The mail links to the service's own page at the address it listens on;
// the page is a plain form that sets the password once.
TEST_P(AccountsTest, TheResetPageSetsTheNewPasswordFromTheMailedLink) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    SignUp(s, "ann@example.com");
    ASSERT_EQ(s.Post("/v1/accounts:sendPasswordReset", {{"email", "ann@example.com"}}).status, 200);
    const Mail mail = LastMail(s.outbox());
    const std::string base = "http://127.0.0.1:" + std::to_string(s.port());
    // rfind with start position 0 only looks at the beginning, so this checks that the link starts
    // with the server's own address and port.
    ASSERT_EQ(mail.link.rfind(base + "/reset?code=", 0), 0u) << mail.text;

    httplib::Client browser("127.0.0.1", s.port());
    auto page = browser.Get(mail.link.substr(base.size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    EXPECT_NE(page->body.find("<form method=\"post\" action=\"/reset\">"), std::string::npos);
    EXPECT_NE(page->body.find("value=\"" + mail.code + "\""), std::string::npos);
    // The page has to work as a plain form without any script.
    EXPECT_EQ(page->body.find("<script"), std::string::npos);

    auto submit = [&](const std::string& code, const std::string& password, const std::string& confirm) {
        httplib::Params form{{"code", code}, {"password", password}, {"confirm", confirm}};
        auto res = browser.Post("/reset", form);
        // A request that gets no response becomes status 0 with an empty body, which fails the
        // row's checks instead of dereferencing nothing.
        return res ? std::make_pair(res->status, res->body) : std::make_pair(0, std::string());
    };
    const struct {
        const char* what;
        std::string code, password, confirm;
        int status;
        const char* says;
    } steps[] = {
        {"passwords differ", mail.code, "brand-new", "brand-old", 400, "do not match"},
        {"weak password", mail.code, "123", "123", 400, "at least 6 characters"},
        {"wrong code", "not-the-code", "brand-new", "brand-new", 400, "invalid or has expired"},
        {"the code works", mail.code, "brand-new <&>", "brand-new <&>", 200, "Password changed"},
        {"but only once", mail.code, "again-new", "again-new", 400, "invalid or has expired"},
    };
    // The order of the steps matters: the first two send the real code with unusable passwords and
    // the third sends a wrong code, and none of them may use up the real one before the fourth
    // step. The fifth then finds it spent.
    for (const auto& step : steps) {
        auto [status, body] = submit(step.code, step.password, step.confirm);
        EXPECT_EQ(status, step.status) << step.what << ": " << body;
        EXPECT_NE(body.find(step.says), std::string::npos) << step.what << ": " << body;
        EXPECT_EQ(body.find("brand-new"), std::string::npos) << step.what << ": the password is never echoed";
    }
    // Signing in with the same characters over JSON shows that "<&>" came through the form
    // unchanged and was not stored in its escaped form.
    EXPECT_EQ(
        s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "brand-new <&>"}}).status,
        200);
    // Text from the link lands in the page escaped.
    auto hostile = browser.Get("/reset?code=%22%3E%3Cscript%3E");
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile->body.find("<script"), std::string::npos);
}

// A code dies after an hour, after use, and when the password or the e-mail
// changes; a bad code is refused before any weak-password check (no hashing
// is spent on a guess).
TEST_P(AccountsTest, ResetCodesDieWithTimeAndWithNewSignInData) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    // Reads u.email at the time of the call, so after the address change below it asks for the new
    // address.
    auto mailCode = [&] {
        std::filesystem::remove_all(s.outbox());  // mails sent in one clock tick do not sort by age
        EXPECT_EQ(s.Post("/v1/accounts:sendPasswordReset", {{"email", u.email}}).status, 200);
        return LastMail(s.outbox()).code;
    };
    auto reset = [&](const std::string& code) {
        return s.Post("/v1/accounts:resetPassword", {{"oobCode", code}, {"newPassword", "brand-new"}});
    };
    // Both values are bad, the code and the one-character password, and the answer names the code:
    // it is checked first.
    EXPECT_EQ(s.Post("/v1/accounts:resetPassword", {{"oobCode", "guess"}, {"newPassword", "1"}}).code(),
              ae::kInvalidCredential);

    std::string code = mailCode();
    s.clock().Advance(60 * 60 * 1000);
    EXPECT_EQ(reset(code).code(), ae::kInvalidCredential) << "an hour old";

    const struct {
        const char* what;
        json change;
    } changes[] = {
        {"password changed", {{"password", "changed-1"}}},
        {"e-mail changed", {{"email", "ann2@example.com"}}},
    };
    for (const auto& c : changes) {
        // Picks the password by the first letter of the label. The first round signs in with the
        // original password, and the second with the one the first round set.
        auto fresh = s.Post("/v1/accounts:signInWithPassword", {{"email", u.email}, {"password", c.what[0] == 'p' ? "secret1" : "changed-1"}});
        ASSERT_EQ(fresh.status, 200) << c.what << fresh.raw;
        // The code is mailed before the change, so that the change is what makes it invalid.
        code = mailCode();
        auto changed = s.Post("/v1/accounts:update", c.change, fresh.body["idToken"]);
        ASSERT_EQ(changed.status, 200) << c.what << changed.raw;
        if (c.change.contains("email")) {
            // The new address counts, and the old code dies, once it is confirmed.
            u.email = c.change["email"];
            // Asks by recipient because the outbox now holds the reset mail and the notice to the
            // old address as well.
            const std::string confirm = MailTo(s.outbox(), u.email).code;
            EXPECT_EQ(s.Post("/v1/accounts:applyEmailCode", {{"oobCode", confirm}}).status, 200);
        }
        EXPECT_EQ(reset(code).code(), ae::kInvalidCredential) << c.what;
    }
    // A code mailed after the changes works, so the refusals above came from the changes and not
    // from the account or the request.
    code = mailCode();
    EXPECT_EQ(reset(code).status, 200);
}

TEST_P(AccountsTest, SocialSignInCreatesOneAccountPerSocialAccount) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto login = s.Post("/v1/social:login", {{"account", "kim"}, {"displayName", "Kim K"}});
    ASSERT_EQ(login.status, 200) << login.raw;
    std::string token = login.body["accessToken"];
    // Signing in takes two steps: the social login gives a provider token, and this route trades
    // it for an account of the service, creating one at first sight.
    auto first = s.Post("/v1/accounts:signInWithIdp", {{"providerToken", token}});
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_EQ(first.body["isNewUser"], true);
    // This social account brings no e-mail, and the field is an empty string rather than missing.
    EXPECT_EQ(first.body["email"], "");
    EXPECT_EQ(first.body["displayName"], "Kim K");
    // A new login gives the same social account another token. The account is found by who it is
    // and not by its token, so the id is the same and no second account appears.
    auto second = s.Post("/v1/accounts:signInWithIdp",
                         {{"providerToken", s.Post("/v1/social:login", {{"account", "kim"}}).body["accessToken"]}});
    EXPECT_EQ(second.body["isNewUser"], false);
    EXPECT_EQ(second.body["localId"], first.body["localId"]);

    const Case bad[] = {
        {"no token", json::object(), 400, ae::kInvalidCredential, nullptr},
        {"unknown token", {{"providerToken", "abc"}}, 400, ae::kInvalidCredential, nullptr},
    };
    for (const auto& c : bad) ExpectAnswer(c, s.Post("/v1/accounts:signInWithIdp", c.body));
    s.clock().Advance(24 * 60 * 60 * 1000);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithIdp", {{"providerToken", token}}).code(), ae::kInvalidCredential);
}

// The social kit draws square pictures from 8 to 1024 pixels a side; any
// other size, however it is written, gets the one refusal.
TEST_P(AccountsTest, SocialPicturesComeSquareWithinTheSizesDrawn) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    const std::string token = s.Post("/v1/social:login", {{"account", "kim"}}).body["accessToken"];
    struct PictureCase {
        const char* query;
        int status;
    };
    // The sizes sit on both sides of the limits: 8 and 1024 are drawn, 7 and 1025 refused. The
    // very large one must be judged at full width, because cut to 32 bits it would pass as 8.
    const PictureCase cases[] = {
        {"", 200},  // 128, square
        {"type=square&height=8&width=8", 200},
        {"type=square&height=1024&width=1024", 200},
        {"type=square&height=7&width=7", 400},
        {"type=square&height=1025&width=1025", 400},
        {"type=square&height=4294967304&width=4294967304", 400},  // 8 once cut to 32 bits
        {"type=square&height=64&width=32", 400},
        {"type=round&height=64&width=64", 400},
    };
    for (const auto& c : cases) {
        auto a = s.Call("GET", std::string("/v1/social/me/picture?") + c.query, "", token);
        EXPECT_EQ(a.status, c.status) << c.query;
        // The text is compared only for refusals, where it must be the same whether the size, the
        // shape or the type was wrong.
        if (c.status == 400) {
            EXPECT_EQ(a.message(), "Pictures are square, 8 to 1024 pixels: type=square&height=N&width=N") << c.query;
        }
    }
}

// Tests written with TEST_P run only once their suite is instantiated with parameters.
PF_STORE_SUITE(AccountsTest);

}  // namespace
}  // namespace cloudtest
