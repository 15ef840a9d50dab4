// The scoreboard's rows from the indexed answer, and the rows as the start
// screen shows them after a load.
#include "OnlineFixture.h"
#include "Scripts/online/ScoreboardRows.h"

namespace onlinetest {
namespace {

using services::DataSnapshot;
using services::ScoreboardEntry;
using services::ScoreboardResult;

// Records by score, highest first, as the service ranks them; "-" leaves
// the name out.
ScoreboardResult Board(const std::vector<std::pair<std::string, int>>& records, const std::string& own) {
    ScoreboardResult r;
    // The count covers all the records, while `top` stops at position 10, so with twelve records
    // `count` is 12 and `top` holds ten.
    r.count = static_cast<int64_t>(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        nlohmann::json v = {{"HighScore", records[i].second}};
        // A nameless record keeps its score and its position; only the `username` key is missing
        // from its value.
        if (records[i].first != "-") v["username"] = records[i].first;
        // The uid uses the index from zero and the position counts from one, so the first record
        // is "uid-0" at position 1. The tests build their `OwnProfile` with the same "uid-" plus
        // index, which ties the profile to its record; change both together.
        ScoreboardEntry e{"uid-" + std::to_string(i), static_cast<int64_t>(i + 1), DataSnapshot("", v)};
        if (e.position <= 10) r.top.push_back(e);
        // This compares the raw name, so an `own` of "-" picks a nameless record, and an empty
        // `own` matches none of the records used here. It comes after the top-ten check and does
        // not depend on it: a player at position 11 is set as `user` without being in `top`.
        if (records[i].first == own) r.user = e;
    }
    return r;
}

// Flattens rows to "number name points" so that whole lists compare at once, with a placeholder as
// "...". Pending points are left out, which is why the pending-claim test reads its rows itself.
std::vector<std::string> Texts(const std::vector<ScoreboardRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.placeholder ? "..." : std::to_string(r.number) + " " + r.username + " " + std::to_string(r.points));
    return out;
}

// Scores run from 120 down to 10 in steps of 10, so a score s stands at position (130 - s) / 10:
// p90 is 4th and p20 is 11th, the first place past the top ten.
std::vector<std::pair<std::string, int>> Twelve() {
    std::vector<std::pair<std::string, int>> v;
    for (int score = 120; score >= 10; score -= 10) v.push_back({"p" + std::to_string(score), score});
    return v;
}

TEST(ScoreboardRowsTest, RowsAreThoseOfTheFullWalk) {
    auto twelve = Twelve();
    std::vector<std::string> topTen;
    for (int i = 0; i < 10; ++i) topTen.push_back(std::to_string(i + 1) + " " + twelve[i].first + " " + std::to_string(twelve[i].second));
    auto withOwn = topTen;
    // An own record at position 11 follows the ten between two placeholders, making thirteen rows;
    // one already in the top ten adds no second row, only the closing placeholder.
    withOwn.insert(withOwn.end(), {"...", "11 p20 20", "..."});
    auto inTop = topTen;
    inTop.push_back("...");
    auto seventhNameless = twelve;
    seventhNameless[6].first = "-";
    auto seventhRows = topTen;
    // The texts were numbered before this erase, so the expected list goes from 6 straight to 8: a
    // nameless record loses its row, but those below keep their positions and no eleventh record
    // moves up.
    seventhRows.erase(seventhRows.begin() + 6);
    seventhRows.push_back("...");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> records;
        std::string own;
        std::vector<std::string> rows;
    } cases[] = {
        {"own record at 11", twelve, "p20", withOwn},
        {"own record in the top ten", twelve, "p90", inTop},
        {"fewer than ten", {{"a", 3}, {"b", 2}}, "b", {"1 a 3", "2 b 2", "..."}},
        {"position 7 without a name", seventhNameless, "", seventhRows},
        {"empty", {}, "", {"..."}},
        {"own record without a name in the top ten", {{"a", 3}, {"-", 2}, {"c", 1}}, "-",
         {"1 a 3", "...", "2 Me 2", "3 c 1", "..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = Board(c.records, c.own);
        // Stays empty when the case has no own player. In the last case the record has no name, so
        // the expected "2 Me 2" takes its name from this profile, and a placeholder stands before
        // it.
        std::optional<OwnProfile> own;
        if (!c.own.empty()) {
            for (size_t i = 0; i < c.records.size(); ++i)
                if (c.records[i].first == c.own) own = OwnProfile{"uid-" + std::to_string(i), "Me", std::nullopt};
        }
        EXPECT_EQ(Texts(ScoreboardRows::Build(board, own)), c.rows);
    }
}

// A verified board: the player's own row carries a claim above its verified
// score until the verdict; nobody else's row does, and a lower claim shows nothing.
TEST(ScoreboardRowsTest, OwnPendingClaimMarksOnlyTheOwnRow) {
    struct Case {
        const char* name;
        std::string own;
        std::optional<int32_t> pending;
        std::vector<std::string> marked;  // "number points+pending" of the marked rows
    } cases[] = {
        {"in the top ten", "p90", 500, {"4 90+500"}},
        {"past the top ten", "p20", 95, {"11 20+95"}},
        {"not above the verified score", "p90", 90, {}},
        {"no claim", "p90", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = Twelve();
        std::optional<OwnProfile> own;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].first == c.own) own = OwnProfile{"uid-" + std::to_string(i), "Me", c.pending};
        // Gathers marks from all the rows, not just the player's, so a mark on somebody else's row
        // makes the comparison fail too.
        std::vector<std::string> marked;
        for (const ScoreboardRow& r : ScoreboardRows::Build(Board(records, c.own), own))
            if (r.pendingPoints)
                marked.push_back(std::to_string(r.number) + " " + std::to_string(r.points) + "+" + std::to_string(*r.pendingPoints));
        EXPECT_EQ(marked, c.marked);
    }
}

TEST(ScoreboardRowsTest, ScoresMustBeThirtyTwoBitIntegers) {
    // A number written as text counts as a score, so "12" gives 12. 4294967296 is 2 to the 32nd:
    // cut down to 32 bits it would become 0 and pass for a real score, so it has to give no score
    // at all.
    struct Case {
        nlohmann::json value;
        std::optional<int32_t> score;
    } cases[] = {{7, 7}, {"12", 12}, {-3, -3}, {"x", std::nullopt}, {4294967296LL, std::nullopt}, {1.5, std::nullopt},
                 {nullptr, std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ScoreboardRows::ParseScore(DataSnapshot("", c.value)), c.score) << c.value;
}

class Scoreboard : public OnlineFixture {};

TEST_F(Scoreboard, LoadingFillsTheRowsAndLoadingAgainRebuildsThem) {
    Launch();
    Boot();
    // Ten accounts from 120 down to 30 fill the top ten. With "me" at 20 and "low" at 10, the
    // player lands at position 11, and the list has 10 + 1 + 1 + 1 = 13 rows.
    for (int score = 120; score >= 30; score -= 10)
        MakeAccount("p" + std::to_string(score) + "@example.com", {{"username", "p" + std::to_string(score)}, {"HighScore", score}});
    MakeAccount("low@example.com", {{"username", "low"}, {"HighScore", 10}});
    const std::string me = MakeAccount("me@example.com", {{"username", "me"}, {"HighScore", 20}, {"LastUpdateDate", "01/01/2040 00:00:00"}});
    online().LoginStart("me@example.com", "secret1");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0], "1. p120 120");
    EXPECT_EQ(rows[9], "10. p30 30");
    EXPECT_EQ(rows[10], "... ... 0");
    EXPECT_EQ(rows[11], "11. me 20");
    EXPECT_EQ(rows[12], "... ... 0");
    for (const auto& photo : RowPhotos()) EXPECT_EQ(photo, kMissingPhoto);

    faults().Inject("db.scoreboard", services::Fault::Fail(1, "down"));
    // Switched on by hand so that the check below proves the failed load also takes it away.
    ui_->LoadingUI->SetActive(true);
    online().ScoreboardButton();
    Settle(0.1f);
    EXPECT_EQ(Rows().size(), 13u);  // the old list stays
    EXPECT_FALSE(Shown(ui_->scoreboardNotice));  // and it is no empty board to explain
    EXPECT_FALSE(Shown(ui_->LoadingUI));
    online().ScoreboardButton();
    Settle(0.1f);
    // Appending would have left 26 rows.
    EXPECT_EQ(Rows().size(), 13u);  // rebuilt, not appended to
}

// A board that could not be loaded says so where the rows would be and
// offers a retry, instead of passing for a board without players; the retry
// that works puts the rows there and the notice away.
TEST_F(Scoreboard, AFailedLoadSaysSoAndTryAgainLoadsTheRows) {
    Launch();
    Boot();
    MakeAccount("a@example.com", {{"username", "ann"}, {"HighScore", 50}});
    MakeAccount("me@example.com", {{"username", "me"}, {"HighScore", 20}, {"LastUpdateDate", "01/01/2040 00:00:00"}});
    EXPECT_TRUE(Shown(ui_->scoreboardNotice));  // nothing loaded yet: on its way
    EXPECT_EQ(Text(ui_->scoreboardNoticeText), UIManagerScript::kScoreboardLoadingText);
    EXPECT_FALSE(Shown(ui_->RetryScoreboardButton));

    // Two failures: the first meets the load at sign-in, the second the first retry, so the second
    // retry gets through.
    faults().Inject("db.scoreboard", services::Fault::Fail(1, "down"), 2);
    online().LoginStart("me@example.com", "secret1");
    // The sign-in still succeeds; a board that fails to load does not hold it up.
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Shown(ui_->scoreboardNotice));
    EXPECT_EQ(Text(ui_->scoreboardNoticeText), UIManagerScript::kScoreboardFailedText);
    ASSERT_TRUE(Shown(ui_->RetryScoreboardButton));

    ui_->RetryScoreboard();  // still down: still said
    Settle(0.1f);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Text(ui_->scoreboardNoticeText), UIManagerScript::kScoreboardFailedText);

    ui_->RetryScoreboard();
    Settle(0.1f);
    const auto rows = Rows();
    // Ann, the player at position 2 and the closing placeholder.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "1. ann 50");
    EXPECT_FALSE(Shown(ui_->scoreboardNotice));
    EXPECT_EQ(Text(ui_->scoreboardNoticeText), "");
}

}  // namespace
}  // namespace onlinetest
