// The clear sounds as the playfield plays them: each climbs with the chain
// count (the viruses killed so far in the turn).
#include <gtest/gtest.h>

#include <cmath>

#include "LevelFixture.h"
#include "Scenes/GameResources.h"
#include "Scripts/audio/AudioManager.h"

namespace {

struct ClearCase {
    const char* name;
    std::string layout;
    const char* sound;  // the clear sound heard last
    int chainStep;      // and the step it was played at
};

float PitchOf(const char* name) {
    AudioManager* am = AudioManager::_instance.get();
    if (!am) return -1;
    for (const Sound& s : am->_sounds)
        if (s._name == name && s._source) return s._source->pitch;
    return -1;
}

}  // namespace

TEST(ClearSounds, EachClearPlaysAtItsStepOfTheChain) {
    const ClearCase cases[] = {
        // The red half kills one virus (count 1), then the blue half's own
        // column kills a second in the same lock (count 2): the second is higher.
        {"two kills, one after the other", Bottom({"...rb...", "...RB...", "...RB..."}), "VirusDestroy", 2},
        // Three viruses in one line: the count is 3 at once.
        {"three kills in one line", Bottom({"...r....", "...r....", "...r...."}), "VirusDestroy", 3},
        // Halves only, nothing killed: the plain line sound at its own pitch.
        {"halves only", Bottom({"...R....", "...R....", "...R...b"}), "PillsDestroy", 1},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine e;
        Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
        ro.audio = true;  // the clips as lengths: the sound player has its entries
        runner::LevelOptions o;
        o.layout = runner::ParseLayout(c.layout, 8, 16).pieces;
        o.pills = runner::ParsePillList(c.name[0] == 'h' ? "RB,YY,YY" : "RB").pills;
        runner::RunOptions run;
        run.framesBeforeLevel = runner::PrepareLevel(e, o, Scenes::LoadResources(ro));
        run.frames = 2;
        runner::RunLevel(e, run);
        ASSERT_NE(AudioManager::_instance.get(), nullptr);
        EXPECT_FLOAT_EQ(PitchOf(c.sound), 1.0f) << "nothing played yet";
        run.frames = 60 * 12;
        run.framesBeforeLevel = 0;
        runner::RunLevel(e, run);
        EXPECT_FLOAT_EQ(PitchOf(c.sound), AudioManager::ChainPitch(c.chainStep));
    }
}
