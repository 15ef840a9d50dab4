// Level proofs: the binary form, playing a level into a proof, and the
// verifier's verdicts on honest and tampered proofs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <bit>
#include <limits>

#include "Scripts/proof/LevelProof.h"
#include "runner/HeadlessRunner.h"
#include "runner/LevelState.h"
#include "runner/ProofReplay.h"
#include "tests/support/HeadlessLevel.h"
#include "tests/support/ShellRun.h"
#include "tests/support/TempFolder.h"

namespace {

using proof::End;
using proof::LevelProof;

LevelProof Small() {
    LevelProof p;
    p.virusLevel = 7;
    p.speed = 3;
    p.sixColours = true;
    p.seed = 0x1234'5678'9abc'def0ull;
    p.startScore = 4200;
    p.end = End::Failed;
    p.endScore = 5100;
    p.frames = 900;
    p.input = {{2, runner::kLeft}, {3, 0}, {200, runner::kRotate | runner::kDown}, {900, 0}};
    return p;
}

TEST(ProofFormat, RoundTripsAndStaysCompact) {
    const LevelProof p = Small();
    const std::string bytes = proof::Encode(p);
    // Header, change count, then each change: its frame delta (one byte under 128, two here for 197 and 700) and keys.
    EXPECT_EQ(bytes.size(), 30u + 1 + (1 + 1) + (1 + 1) + (2 + 1) + (2 + 1));
    const proof::Decoded d = proof::Decode(bytes);
    ASSERT_TRUE(d.proof) << d.error;
    EXPECT_EQ(*d.proof, p);
}

TEST(ProofFormat, RefusesMalformedBytes) {
    const std::string good = proof::Encode(Small());
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        const char* error;
    };
    const auto patched = [&](size_t at, char value) {
        std::string b = good;
        b[at] = value;
        return b;
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "not a level proof"},
        {"truncated header", [&] { return good.substr(0, 20); }, "not a level proof"},
        {"wrong magic", [&] { return patched(0, 'X'); }, "not a level proof"},
        {"later format", [&] { return patched(4, 3); }, "proof format 3"},
        {"format 0", [&] { return patched(4, 0); }, "proof format 0"},
        {"format 1 with a format 2 switch", [&] { return patched(7, static_cast<char>(good[7] | 8)); }, "unknown flags"},
        {"unknown flag", [&] { return patched(7, static_cast<char>(0x80)); }, "unknown flags"},
        {"virus level 21", [&] { return patched(8, 21); }, "virus level 21"},
        {"speed 0", [&] { return patched(9, 0); }, "speed 0"},
        {"frames over the limit", [&] { return patched(29, 1); }, "over the limit"},
        {"input cut short", [&] { return good.substr(0, good.size() - 1); }, "broken input"},
        {"trailing byte", [&] { return good + "x"; }, "trailing bytes"},
        {"input after the end", [&] {
             LevelProof p = Small();
             p.input.push_back({901, runner::kRight});
             return proof::Encode(p);
         }, "after the level's last frame"},
        {"over-long", [&] {
             LevelProof p = Small();
             p.frames = proof::kMaxFrames;
             for (uint32_t f = 1; f <= 40000; ++f) p.input.push_back({f * 5, static_cast<uint8_t>(f % 2 ? 1 : 0)});
             return proof::Encode(p);
         }, "over the limit of 65536"},
    };
    for (const Case& c : cases) {
        const proof::Decoded d = proof::Decode(c.bytes());
        EXPECT_FALSE(d.proof) << c.name;
        EXPECT_NE(d.error.find(c.error), std::string::npos) << c.name << ": " << d.error;
    }
}

// What a level played in the window adds: the Controls settings, the clock and the curtain.
LevelProof WindowPlayed() {
    LevelProof p = Small();
    p.repeatDelayMs = 150;
    p.repeatIntervalMs = 60;
    p.turnBack = true;
    p.hardDrop = true;
    p.startClock = 41.26666666666;
    p.curtainCutOff = -0.47f;
    p.input.back().actions = runner::kTurnBack | runner::kDrop;
    return p;
}

TEST(ProofFormat, ClassicControlsStayFormatOneAndTheRestIsFormatTwo) {
    // A proof of the default controls is what older games wrote, so older verifiers still read it.
    EXPECT_EQ(proof::FormatOf(Small()), 1);
    EXPECT_EQ(proof::Encode(Small())[4], 1);
    const LevelProof w = WindowPlayed();
    const std::string bytes = proof::Encode(w);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes.size(), proof::Encode(Small()).size() + 16);
    const proof::Decoded d = proof::Decode(bytes);
    ASSERT_TRUE(d.proof) << d.error;
    EXPECT_EQ(*d.proof, w);
    // Each field alone is enough to need format 2.
    const std::function<void(LevelProof&)> one[] = {
        [](LevelProof& p) { p.repeatDelayMs = 10; }, [](LevelProof& p) { p.repeatIntervalMs = 119; },
        [](LevelProof& p) { p.turnBack = true; },    [](LevelProof& p) { p.hardDrop = true; },
        [](LevelProof& p) { p.startClock = 0.5; },   [](LevelProof& p) { p.curtainCutOff = 1.0f; },
        [](LevelProof& p) { p.input[0].actions = runner::kDrop; },
    };
    for (const auto& set : one) {
        LevelProof p = Small();
        set(p);
        const std::string b = proof::Encode(p);
        EXPECT_EQ(b[4], 2);
        const proof::Decoded back = proof::Decode(b);
        ASSERT_TRUE(back.proof) << back.error;
        EXPECT_EQ(*back.proof, p);
    }
}

TEST(ProofFormat, RefusesFormatTwoFieldsOutOfRange) {
    const std::string good = proof::Encode(WindowPlayed());
    // The format 2 fields follow the 30-byte header: delay, interval, clock, cut-off.
    const auto with = [&](size_t at, std::string value) {
        std::string b = good;
        b.replace(at, value.size(), value);
        return b;
    };
    const auto le = [](uint64_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        return out;
    };
    const auto curtainOff = [&] {
        std::string b = good;
        b[7] = static_cast<char>(b[7] & ~32);
        return b;
    };
    const std::pair<std::string, const char*> cases[] = {
        {with(30, le(501, 2)), "repeat timing 501"},
        {with(32, le(29, 2)), "out of range"},
        {with(32, le(301, 2)), "out of range"},
        {with(34, le(std::bit_cast<uint64_t>(-1.0), 8)), "start clock"},
        {with(34, le(std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN()), 8)), "start clock"},
        // A forged clock far into the app's life, where float timers would let the pills fall late.
        {with(34, le(std::bit_cast<uint64_t>(proof::kMaxStartClock + 0.5), 8)), "start clock of 86400.5 s is over the limit of 86400 s"},
        {with(34, le(std::bit_cast<uint64_t>(31.0 * 24 * 3600), 8)), "start clock of 2.6784e+06 s is over the limit"},
        {with(34, le(std::bit_cast<uint64_t>(std::numeric_limits<double>::max()), 8)), "over the limit of 86400 s"},
        {with(42, le(std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity()), 4)), "curtain"},
        {with(42, le(std::bit_cast<uint32_t>(3.0f), 4)), "curtain"},
        {curtainOff(), "unknown flags"},  // a cut-off with no curtain
        {good.substr(0, 40), "not a level proof"},
    };
    for (const auto& [bytes, error] : cases) {
        const proof::Decoded d = proof::Decode(bytes);
        EXPECT_FALSE(d.proof) << error;
        EXPECT_NE(d.error.find(error), std::string::npos) << d.error;
    }
    // A whole day in is still a session an older game could have recorded.
    const proof::Decoded day = proof::Decode(with(34, le(std::bit_cast<uint64_t>(proof::kMaxStartClock), 8)));
    ASSERT_TRUE(day.proof) << day.error;
    EXPECT_EQ(day.proof->startClock, proof::kMaxStartClock);
}

TEST(ProofRecorder, KeepsOnlyChanges) {
    proof::ProofRecorder r;
    for (uint32_t f = 1; f <= 10; ++f) r.Record(f, f >= 4 && f <= 6 ? runner::kDown : 0);
    // Presses in frames 11 and 12 are one run: the replay presses in each of its frames.
    r.Record(11, runner::kRotate);
    r.Record(12, runner::kRotate);
    const std::vector<proof::InputChange> want = {{4, runner::kDown}, {7, 0}, {11, runner::kRotate}};
    EXPECT_EQ(r.changes(), want);
}

// One autoplayed level per seed, shared by the verdict tests (a level is a few thousand frames).
const LevelProof& Played() {
    static const LevelProof p = runner::PlayAutoplayProof({2, 2, false, 77, 1500});
    return p;
}

TEST(ProofReplay, AutoplayedLevelReplaysToTheSameStateAsTheHeadlessRun) {
    const LevelProof& p = Played();
    ASSERT_EQ(p.end, End::Complete);
    EXPECT_GT(p.endScore, 1500u);
    EXPECT_LT(proof::Encode(p).size(), proof::kMaxBytes);

    // The same level run the way `pillfall --headless --autoplay --until-end` runs it.
    runner::LevelOptions level;
    level.level = 2;
    level.speed = 2;
    level.seed = 77;
    level.startScore = 1500;
    auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    testsupport::HeadlessLevel headless;
    headless.Prepare(level, resources, /*nullAudio=*/true);
    runner::RunOptions run = headless.Options(proof::kMaxFrames);
    run.untilEnd = true;
    run.autoplay = true;
    EXPECT_EQ(headless.Play(run), p.frames);
    const auto direct = headless.State();
    headless.engine->Quit();

    const runner::Verdict v = runner::Verify(p, resources);
    EXPECT_TRUE(v.accepted) << v.reason;
    EXPECT_EQ(v.replay.state.dump(), direct.dump());
    EXPECT_EQ(v.replay.nextVirusLevel, 3);
    EXPECT_EQ(v.replay.nextSpeed, 2);

    // The verifier leaves out what only changes what is drawn (the halves' glide, the cells' pictures and
    // kill bursts): it must reach the same state.
    const runner::Verdict lean = runner::Verify(p, Scenes::LoadResources(Scenes::ResourceOptions::Verifier()));
    EXPECT_TRUE(lean.accepted) << lean.reason;
    EXPECT_EQ(lean.replay.state.dump(), direct.dump());
}

// Runs one autoplayed level to its end with the given resources; its end state.
std::string AutoplayedEndState(const runner::LevelOptions& level, const Scenes::ResourceOptions& options) {
    testsupport::HeadlessLevel headless;
    headless.Prepare(level, Scenes::LoadResources(options), /*nullAudio=*/true);
    runner::RunOptions run = headless.Options(proof::kMaxFrames);
    run.untilEnd = true;
    run.autoplay = true;
    headless.Play(run);
    std::string state = headless.State().dump();
    headless.engine->Quit();
    return state;
}

TEST(ProofReplay, LevelsWithoutPicturesPlayAsLevelsWithThem) {
    // Viruses without a look still take the draw their look's pace would (six colours draw more per
    // virus); a level that is lost, one that is won, and a slow crowded one.
    struct Case {
        float level;
        int speed;
        bool six;
        uint32_t seed;
    };
    const Case cases[] = {{20, 3, false, 5}, {4, 2, true, 11}, {12, 1, true, 3}, {0, 3, false, 8}};
    for (const Case& c : cases) {
        runner::LevelOptions level;
        level.level = c.level;
        level.speed = c.speed;
        level.sixColours = c.six;
        level.seed = c.seed;
        const std::string drawn = AutoplayedEndState(level, Scenes::ResourceOptions::Headless());
        const std::string lean = AutoplayedEndState(level, Scenes::ResourceOptions::Verifier());
        EXPECT_EQ(lean, drawn) << "level " << c.level << " speed " << c.speed << " seed " << c.seed;
        EXPECT_EQ(drawn.find("\"complete\":false,\"failed\":false"), std::string::npos) << "the level did not end";
    }
}

TEST(ProofReplay, TamperedProofsAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::function<void(LevelProof&)> tamper;
        const char* reason;
    };
    const Case cases[] = {
        {"one turn left out", [](LevelProof& p) {
             for (auto& c : p.input)
                 if (c.actions & runner::kRotate) {
                     c.actions &= ~runner::kRotate;
                     return;
                 }
         }, "the replay"},
        {"one input change dropped", [](LevelProof& p) { p.input.erase(p.input.begin() + p.input.size() / 3); },
         "the replay"},
        {"forged end score", [](LevelProof& p) { p.endScore += 100; }, "the proof claims"},
        {"start score raised", [](LevelProof& p) { p.startScore += 10; }, "the replay scores"},
        {"claimed failed", [](LevelProof& p) { p.end = End::Failed; }, "the proof claims failed"},
        {"later rules version", [](LevelProof& p) { p.rulesVersion = proof::kRulesVersion + 1; }, "rules version 2"},
        {"no end", [](LevelProof& p) { p.end = End::None; }, "no end"},
    };
    auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    for (const Case& c : cases) {
        LevelProof p = Played();
        c.tamper(p);
        const runner::Verdict v = runner::Verify(p, resources);
        EXPECT_FALSE(v.accepted) << c.name;
        EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.name << ": " << v.reason;
    }
}

TEST(ProofReplay, ControlsSettingsAreReplayedAsPlayed) {
    // Played with a quick repeat and hard drop on: the bot uses the drop, and its moves follow the timing.
    runner::ProofLevel level{4, 1, false, 91, 0};
    level.repeatDelayMs = 200;
    level.repeatIntervalMs = 40;
    level.hardDrop = true;
    level.turnBack = true;
    auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    const LevelProof p = runner::PlayAutoplayProof(level, resources);
    ASSERT_NE(p.end, End::None);
    ASSERT_EQ(proof::FormatOf(p), 2);
    const proof::Decoded d = proof::Decode(proof::Encode(p));
    ASSERT_TRUE(d.proof) << d.error;
    const runner::Verdict v = runner::Verify(*d.proof, resources);
    EXPECT_TRUE(v.accepted) << v.reason;

    // The same input replayed with the default controls does not reach the same end.
    LevelProof classic = p;
    classic.repeatDelayMs = proof::kDefaultRepeatDelayMs;
    classic.repeatIntervalMs = proof::kDefaultRepeatIntervalMs;
    classic.hardDrop = classic.turnBack = false;
    EXPECT_FALSE(runner::Verify(classic, resources).accepted);
}

using ProgramRun = testsupport::ShellResult;

ProgramRun Verifier(const std::string& args, const std::string& input = "") {
    const testsupport::TempFolder folder("verify-in");
    const std::string in = folder.File("in");
    testsupport::PutFile(in, input);
    return testsupport::RunShell("'" + std::string(PILLFALL_VERIFY_BINARY) + "' " + args + " < '" + in + "' 2>&1");
}

TEST(VerifierProgram, ExitCodesAndServeMode) {
    const std::string good = proof::Encode(Played());
    LevelProof forged = Played();
    forged.endScore += 1;
    const std::string bad = proof::Encode(forged);

    ProgramRun r = Verifier("-", good);
    EXPECT_EQ(r.code, 0) << r.out;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_TRUE(j["accepted"]);
    EXPECT_EQ(j["replayed"]["score"], Played().endScore);
    EXPECT_EQ(j["state"]["score"], Played().endScore);

    EXPECT_EQ(Verifier("-", bad).code, 1);
    r = Verifier("-", "not a proof");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("not a level proof"), std::string::npos) << r.out;
    EXPECT_EQ(Verifier("/nonexistent/proof").code, 2);

    // Several proofs through one process, one verdict line each, a malformed one included.
    const std::string junk = "junk";
    r = Verifier("--serve --no-state", std::to_string(good.size()) + "\n" + good + std::to_string(junk.size()) + "\n" +
                                             junk + std::to_string(bad.size()) + "\n" + bad);
    EXPECT_EQ(r.code, 0) << r.out;
    std::vector<nlohmann::json> lines;
    for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(nlohmann::json::parse(r.out.substr(at, nl - at)));
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_TRUE(lines[0]["accepted"]);
    EXPECT_FALSE(lines[0].contains("state"));
    EXPECT_TRUE(lines[1]["malformed"]);
    EXPECT_FALSE(lines[2]["accepted"]);
}

TEST(VerifierProgram, LoadsNoWindowSoundNetworkOrDatabaseLibrary) {
    // The service starts a verifier per worker and asks its version first: it loads what a replay needs and no more.
    const ProgramRun r = Verifier("--version", "");
    EXPECT_EQ(r.code, 0) << r.out;
    const ProgramRun loaded = testsupport::RunShell("LD_DEBUG=files '" + std::string(PILLFALL_VERIFY_BINARY) +
                                                    "' --version 2>&1 >/dev/null");
    ASSERT_NE(loaded.out.find("libc.so"), std::string::npos) << "LD_DEBUG gave no list of files:\n" << loaded.out;
    for (const char* library : {"libSDL", "libfreetype", "libcurl", "libpq", "libsqlite3", "libsodium", "libturbojpeg",
                                "libssl", "libgnutls", "libkrb5", "libldap"})
        EXPECT_EQ(loaded.out.find(library), std::string::npos) << library << " is loaded:\n" << loaded.out;
}

}  // namespace

namespace {

TEST(ProofOut, RefusedWhereAProofCannotSayWhatWasPlayed) {
    const std::string game = std::string("'") + PILLFALL_BINARY + "' ";
    for (const char* args : {"--proof-out /tmp/x.proof", "--headless --start --proof-out /tmp/x.proof",
                             "--headless --pills RB --proof-out /tmp/x.proof",
                             "--headless --dt 0.02 --proof-out /tmp/x.proof", "--headless --start-score -5"}) {
        const int status = std::system((game + args + " > /dev/null 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args;
    }
}

}  // namespace
