// What the start screen's Versus dialog chose is the match that plays, and
// side two's effects go where the window hears them.
#include <gtest/gtest.h>

#include "Scripts/audio/AudioManager.h"
#include "runner/VersusMatch.h"
#include "platform/engine/audio/AudioMixer.h"

namespace {

using Opponent = VersusChoice::Opponent;

TEST(VersusChoice, TheDialogsChoiceIsTheMatchThatPlays) {
    const struct {
        Opponent opponent;
        std::array<int, 2> level, speed;
        const char* cpu;  // null: two players
    } cases[] = {
        {Opponent::Easy, {0, 20}, {1, 3}, "easy"},
        {Opponent::Medium, {4, 4}, {2, 2}, "medium"},
        {Opponent::Hard, {12, 3}, {3, 1}, "hard"},
        {Opponent::TwoPlayers, {7, 9}, {1, 2}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.opponent));
        VersusChoice choice;
        choice.opponent = c.opponent;
        choice.level = c.level;
        choice.speed = c.speed;
        const runner::VersusOptions options = runner::OptionsForChoice(choice, 77);
        EXPECT_EQ(options.seed, 77u);
        ASSERT_EQ(options.sides[1].cpu.has_value(), c.cpu != nullptr);
        if (c.cpu) {
            // The computer the command line names the same way, on the same seed.
            const auto named = runner::Autoplayer::StrengthNamed(c.cpu, 77 ^ 0x5eedc0deULL);
            EXPECT_EQ(options.sides[1].cpu->reactionFrames, named->reactionFrames);
            EXPECT_EQ(options.sides[1].cpu->weakChance, named->weakChance);
            EXPECT_EQ(options.sides[1].cpu->seed, named->seed);
        }
        runner::VersusMatch match(options);
        match.Step(1.0f / 60.0f);
        const auto state = match.State();
        for (size_t s = 0; s < 2; ++s) {
            EXPECT_EQ(state["sides"][s]["level"].get<float>(), static_cast<float>(c.level[s]));
            EXPECT_EQ(state["sides"][s]["speed"].get<int>(), c.speed[s]);
        }
    }
}

TEST(VersusChoice, OutOfRangeChoicesAreKeptInRange) {
    VersusChoice choice;
    choice.level = {-3, 99};
    choice.speed = {0, 9};
    choice.opponent = static_cast<Opponent>(9);
    const runner::VersusOptions options = runner::OptionsForChoice(choice, 1);
    EXPECT_EQ(options.sides[0].level, 0.0f);
    EXPECT_EQ(options.sides[1].level, 20.0f);
    EXPECT_EQ(options.sides[0].speed, 1);
    EXPECT_EQ(options.sides[1].speed, 3);
    EXPECT_FALSE(options.sides[1].cpu.has_value());
}

// Side two's effects join the group they are given, its music stays on its own
// mixer, and side one is untouched.
TEST(VersusSounds, SideTwosEffectsPlayInTheGroupTheyAreGivenAndItsMusicDoesNot) {
    engine::AudioMixer heard;
    engine::AudioMixerGroup& group = heard.AddGroup("SideTwo");
    runner::VersusOptions options;
    options.sides[1].soundsInto = &group;
    std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources;
    for (auto& r : resources) {
        Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
        ro.audio = true;  // the clips as lengths: sources to route, nothing synthesized
        r = Scenes::LoadResources(ro);
    }
    runner::VersusMatch match(options, resources);
    match.Step(1.0f / 60.0f);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        match.engineOf(side).MakeCurrent();
        AudioManager* audio = AudioManager::_instance.get();
        ASSERT_NE(audio, nullptr);
        ASSERT_FALSE(audio->_sounds.empty());
        for (const Sound& effect : audio->_sounds) EXPECT_EQ(effect._source->output() == &group, side == 1) << effect._name;
        for (const Sound& track : audio->_music) EXPECT_NE(track._source->output(), &group) << track._name;
    }
}

}  // namespace
