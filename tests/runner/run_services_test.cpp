// The run keeper on its own, with a stand-in for the online side: what it
// reads through RunServices decides whether a level is played online and
// whether its end says the score is unverified.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/runs/RunManager.h"
#include "platform/engine/Engine.h"

namespace {

struct StandInOnline final : RunServices {
    bool signedIn = false;
    std::string user;
    bool connected = false;
    bool verified = false;
    bool SignedIn() const override { return signedIn; }
    std::string_view SignedInUserId() const override { return user; }
    bool Connected() const override { return connected; }
    bool VerifiedScores() const override { return verified; }
    services::CloudServices* Services() const override { return nullptr; }
};

TEST(RunServices, ALevelOnALocalSeedSaysUnverifiedUnlessTheBoardTakesAnyScore) {
    struct Case {
        const char* what;
        bool link, signedIn, connected, verified;
        bool unverified;
    };
    const Case cases[] = {
        {"no online side", false, false, false, false, true},
        {"offline", true, true, false, true, true},
        {"connected to an open board", true, false, true, false, false},
        {"connected to a verified board without a client", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine engine;
        engine.MakeCurrent();
        StandInOnline online;
        online.signedIn = c.signedIn;
        online.user = c.signedIn ? "u1" : "";
        online.connected = c.connected;
        online.verified = c.verified;
        auto& runs = engine.CreateObject("RunManager").AddComponent<RunManager>();
        if (c.link) runs.online = [&online]() -> RunServices* { return &online; };
        runs.NewRun();
        EXPECT_FALSE(runs.HoldingLevelStart());  // nothing asked of a service that cannot answer
        ASSERT_TRUE(runs.TakeLevelSeed());
        EXPECT_FALSE(runs.LevelVerifiable());
        EXPECT_EQ(runs.ShowsUnverified(), c.unverified);
        engine.Quit();
    }
}

}  // namespace
