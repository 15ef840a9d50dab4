// Online versus ratings in the store, on SQLite and PostgreSQL: a match
// counted once for both players in one transaction, a second count of the
// same match changing nothing, matches of one player at once on two
// instances all counted, and the versus board over HTTP.
#include <gtest/gtest.h>

#include <future>

#include "cloud/versus/RatingStore.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

namespace cv = cloud::versus;

class VersusRatingsTest : public StoreTest {};

TEST_P(VersusRatingsTest, AMatchCountsOnceForBoth) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server();
    const TestUser ann = SignUp(s, "ann@example.com"), bo = SignUp(s, "bo@example.com");
    const auto after = cv::RecordMatch(s.service().database(), "m-1", {ann.uid, bo.uid}, 0, "rounds", 1);
    // Two new players: the hand-worked values of a win between equals.
    EXPECT_NEAR(after[0].rating.rating, 1662.31, 0.01);
    EXPECT_NEAR(after[1].rating.rating, 1337.69, 0.01);
    EXPECT_EQ(after[0].wins, 1);
    EXPECT_EQ(after[1].losses, 1);
    const auto again = cv::RecordMatch(s.service().database(), "m-1", {ann.uid, bo.uid}, 0, "rounds", 2);
    EXPECT_NEAR(again[0].rating.rating, after[0].rating.rating, 1e-9);
    EXPECT_EQ(again[0].wins, 1);
    EXPECT_EQ(again[1].losses, 1);
    const auto draw = cv::RecordMatch(s.service().database(), "m-2", {bo.uid, ann.uid}, -1, "rounds", 3);
    EXPECT_EQ(draw[0].draws, 1);
    EXPECT_EQ(draw[1].draws, 1);
    EXPECT_GT(draw[0].rating.rating, after[1].rating.rating);  // a draw with the stronger lifts the weaker
}

TEST_P(VersusRatingsTest, MatchesOfOnePlayerAtOnceAreAllCounted) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& one = Server();
    TestServer& two = Server();
    const TestUser ann = SignUp(one, "ann@example.com");
    std::vector<TestUser> others;
    for (int i = 0; i < 6; ++i) others.push_back(SignUp(one, "p" + std::to_string(i) + "@example.com"));
    std::vector<std::future<void>> runs;
    for (size_t i = 0; i < others.size(); ++i) {
        TestServer& on = i % 2 ? one : two;
        runs.push_back(std::async(std::launch::async, [&on, &ann, &others, i] {
            cv::RecordMatch(on.service().database(), "m-" + std::to_string(i), {ann.uid, others[i].uid}, 0, "rounds", 1);
        }));
    }
    for (auto& r : runs) r.get();
    auto conn = one.service().database().Acquire();
    const cv::VersusRecord rec = cv::LoadRecord(*conn, ann.uid);
    EXPECT_EQ(rec.wins, 6);
    EXPECT_EQ(rec.losses, 0);
}

TEST_P(VersusRatingsTest, TheVersusBoardListsRatings) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server();
    const TestUser ann = SignUp(s, "ann@example.com"), bo = SignUp(s, "bo@example.com"), cy = SignUp(s, "cy@example.com");
    cv::RecordMatch(s.service().database(), "m-1", {ann.uid, bo.uid}, 0, "rounds", 1);
    cv::RecordMatch(s.service().database(), "m-2", {ann.uid, cy.uid}, 0, "rounds", 2);
    // Bo lost to a new player, Cy to one already ahead: Bo is last.
    EXPECT_EQ(s.Call("GET", "/v1/scoreboard?board=versus").status, 401);  // for signed-in players, as the score board
    Answer top = s.Call("GET", "/v1/scoreboard?board=versus&top=2&uid=" + bo.uid, "", bo.idToken);
    ASSERT_EQ(top.status, 200) << top.raw;
    EXPECT_EQ(top.body["board"], "versus");
    ASSERT_EQ(top.body["rows"].size(), 2u);
    EXPECT_EQ(top.body["rows"][0]["uid"], ann.uid);
    EXPECT_EQ(top.body["rows"][0]["wins"], 2);
    EXPECT_EQ(top.body["rows"][0]["position"], 1);
    EXPECT_GT(top.body["rows"][0]["rating"].get<double>(), top.body["rows"][1]["rating"].get<double>());
    // The asking player below the cut gets its own row.
    ASSERT_TRUE(top.body.contains("own")) << top.raw;
    EXPECT_EQ(top.body["own"]["uid"], bo.uid);
    EXPECT_EQ(top.body["own"]["position"], 3);
    for (const char* bad : {"top=101", "top=-1", "top=x", "uid=a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(s.Call("GET", std::string("/v1/scoreboard?board=versus&") + bad, "", bo.idToken).status, 400);
    }
    // The score board is as it was.
    EXPECT_EQ(s.Call("GET", "/v1/scoreboard", "", bo.idToken).status, 200);
}

PF_STORE_SUITE(VersusRatingsTest);

}  // namespace
}  // namespace cloudtest
