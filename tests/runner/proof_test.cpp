// Level proofs: the binary form, playing a level into a proof, and the
// verifier's verdicts on honest and tampered proofs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Scripts/proof/LevelProof.h"
#include "app/pillfall/HeadlessRunner.h"
#include "app/pillfall/LevelState.h"
#include "app/pillfall/ProofReplay.h"
#include "platform/engine/audio/NullAudioDevice.h"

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
        {"later format", [&] { return patched(4, 2); }, "proof format 2"},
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
    engine::Engine engine;
    runner::LevelOptions level;
    level.level = 2;
    level.speed = 2;
    level.seed = 77;
    level.startScore = 1500;
    auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    runner::RunOptions run;
    run.frames = proof::kMaxFrames;
    run.untilEnd = true;
    run.autoplay = true;
    run.framesBeforeLevel = runner::PrepareLevel(engine, level, resources);
    engine::NullAudioDevice device(*resources->mixer);
    run.audio = &device;
    EXPECT_EQ(runner::RunLevel(engine, run), p.frames);
    const auto direct = runner::LevelStateJson(engine);
    engine.Quit();

    const runner::Verdict v = runner::Verify(p, resources);
    EXPECT_TRUE(v.accepted) << v.reason;
    EXPECT_EQ(v.replay.state.dump(), direct.dump());
    EXPECT_EQ(v.replay.nextVirusLevel, 3);
    EXPECT_EQ(v.replay.nextSpeed, 2);

    // The verifier leaves out what only moves pictures (the halves' glide): it must reach the same state.
    const runner::Verdict lean = runner::Verify(p, Scenes::LoadResources(Scenes::ResourceOptions::Verifier()));
    EXPECT_TRUE(lean.accepted) << lean.reason;
    EXPECT_EQ(lean.replay.state.dump(), direct.dump());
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

struct ProgramRun {
    int code;
    std::string out;
};

ProgramRun Verifier(const std::string& args, const std::string& input = "") {
    const auto in = std::filesystem::temp_directory_path() / ("pf-verify-in-" + std::to_string(::getpid()));
    std::ofstream(in, std::ios::binary) << input;
    FILE* p = popen(("'" + std::string(PILLFALL_VERIFY_BINARY) + "' " + args + " < '" + in.string() + "' 2>&1").c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    std::filesystem::remove(in);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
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
