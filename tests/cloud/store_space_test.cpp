// A store out of space, on both stores: writes and sign-ins answer the
// retryable 503, readiness says not ready while writes fail, the log says
// why, and everything comes back once there is room again. SQLite is filled
// to a page cap; PostgreSQL fails writes with its own disk-full error from a
// trigger, as it does when it cannot extend a file.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cloud/sql/PostgresConnection.h"
#include "cloud/sql/SqliteDatabase.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kFullTables[] = {"nodes", "tokens", "attempts", "store_probe"};

class StoreSpaceTest : public StoreTest {
protected:
    void FillUp(TestServer& s) {
        auto& db = s.service().database();
        if (auto* lite = dynamic_cast<cloud::SqliteDatabase*>(&db)) {
            lite->LimitPages(lite->PageCount() + 2);
            return;
        }
        auto lease = db.Acquire();
        auto& pg = static_cast<cloud::PostgresConnection&>(*lease);
        pg.ExecScript(
            "CREATE OR REPLACE FUNCTION pf_no_space() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'could not extend file: No space left on device' USING ERRCODE = 'disk_full'; END $$;");
        for (const char* t : kFullTables)
            pg.ExecScript(std::string("CREATE TRIGGER pf_full BEFORE INSERT OR UPDATE ON ") + t +
                          " FOR EACH ROW EXECUTE FUNCTION pf_no_space();");
    }
    void MakeRoom(TestServer& s) {
        auto& db = s.service().database();
        if (auto* lite = dynamic_cast<cloud::SqliteDatabase*>(&db)) {
            lite->LimitPages(0);
            return;
        }
        auto lease = db.Acquire();
        for (const char* t : kFullTables)
            static_cast<cloud::PostgresConnection&>(*lease).ExecScript(std::string("DROP TRIGGER pf_full ON ") + t + ";");
    }
};

TEST_P(StoreSpaceTest, AFullStoreAnswersRetryably503AndIsNotReadyUntilThereIsRoom) {
    PF_SKIP_WITHOUT_STORE();
    auto serverOptions = TestServer::Small();
    serverOptions.readyProbeMs = 50;
    serverOptions.readyStaleMs = 300;
    auto& s = Server(TestServer::Cheap(), serverOptions);
    auto u = SignUp(s, "ann@example.com");
    const json right{{"email", "ann@example.com"}, {"password", "secret1"}};
    auto waitFor = [&](int status) {
        for (int i = 0; i < 500 && s.Call("GET", "/v1/ready").status != status; ++i) std::this_thread::sleep_for(10ms);
        return s.Call("GET", "/v1/ready").status;
    };
    const std::string big = json(std::string(100 * 1024, 'v')).dump();
    ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + u.uid + "/save", big, u.idToken).status, 200);
    ASSERT_EQ(waitFor(200), 200);

    ::testing::internal::CaptureStderr();
    FillUp(s);
    // Sign-ins write (their counts, their tokens): on a nearly full store the
    // first few may still fit, never many.
    Answer signIn;
    for (int i = 0; i < 2000; ++i) {
        signIn = s.Post("/v1/accounts:signInWithPassword", right);
        if (signIn.status != 200) break;
    }
    EXPECT_EQ(signIn.status, 503) << signIn.raw;
    EXPECT_EQ(signIn.code(), 1);
    EXPECT_EQ(signIn.message(), "Store unavailable");
    auto put = s.Call("PUT", "/v1/db/users/" + u.uid + "/more", big, u.idToken);
    EXPECT_EQ(put.status, 503) << put.raw;
    EXPECT_EQ(put.message(), "Store unavailable");
    EXPECT_EQ(waitFor(503), 503);
    EXPECT_EQ(s.Call("GET", "/v1/health").status, 200) << "alive all the same";
    // Reads still answer.
    EXPECT_EQ(s.Call("GET", "/v1/db/users/" + u.uid + "/save", "", u.idToken).status, 200);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("the store is out of space ("), std::string::npos) << log;

    MakeRoom(s);
    EXPECT_EQ(waitFor(200), 200);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", right).status, 200);
    EXPECT_EQ(s.Call("PUT", "/v1/db/users/" + u.uid + "/more", big, u.idToken).status, 200);
}

PF_STORE_SUITE(StoreSpaceTest);

}  // namespace
}  // namespace cloudtest
