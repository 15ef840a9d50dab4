/*
 * Builds a level on synthetic resources and lets a test drive it by frames, script or pointer,
 * then look at its sounds, objects, mixer and saved game. Frames advance through Run, which
 * RunUntil and Tap also use, so script entries can fall due during those calls too. Saving takes a
 * call to EnableSaving, whose folder and password must stay the ones SavedGame reads with.
 */
#include "ScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/persistence/SavedScore.h"
#include "platform/engine/Settings.h"
#include "platform/engine/ui/RectTransform.h"

namespace {

std::shared_ptr<const engine::AudioClip> Tone(const std::string& name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->channels = 1;
    // One channel with sampleRate samples lasts one second, so an effect spans many frames instead
    // of ending at once.
    clip->samples.assign(static_cast<size_t>(clip->sampleRate), 0.1f);
    return clip;
}

}  // namespace

std::shared_ptr<Scenes::GameResources> TestResources() {
    auto r = std::make_shared<Scenes::GameResources>();
    r->files = std::make_shared<engine::Files>();
    // A writable array, since mkdtemp replaces the X's in place. Only a folder made here is marked
    // temporary.
    char pattern[] = "/tmp/pillfall-screen-XXXXXX";
    if (const char* made = mkdtemp(pattern)) {
        r->dataFolder = made;
        r->temporaryFolder = true;
    }
    // Comes after the folder is chosen, because the preferences path is built from it.
    r->preferences =
        std::make_shared<engine::Preferences>(*r->files, r->dataFolder + std::string(engine::Preferences::kFileName));
    r->mixer = std::make_shared<engine::AudioMixer>();
    r->mixer->ExposeVolume("MusicVol", r->mixer->AddGroup("Music"));
    r->mixer->ExposeVolume("SoundsVol", r->mixer->AddGroup("Sounds"));
    for (const char* name : {"StartTheme", "TrackA", "TrackB"}) r->music.push_back(Tone(name));
    for (const char* name : {"ButtonClick", "OptionsClick", "PillMove", "PillTurn", "PillDown", "PillGoDown",
                             "PillsDestroy", "VirusDestroy", "VirusHit", "NoMoreViruses"})
        r->effects.push_back(Tone(name));
    return r;
}

ScreenLevel::ScreenLevel(const ScreenOptions& o) {
    runner::LevelOptions lo;
    lo.level = o.level;
    lo.speed = o.speed;
    lo.sixColours = o.six;
    lo.curtainCover = o.curtainCover;
    lo.seed = o.seed;
    // Runs ahead of Prepare, so the level is set up on the engine and resources as the hook left
    // them.
    if (o.before) o.before(*engine, *resources);
    Prepare(testsupport::WithField(lo, o.layout, o.pills), resources);
}

void ScreenLevel::Script(const std::string& text) { EXPECT_EQ(script.Parse(text), ""); }

void ScreenLevel::Run(int64_t frames) {
    runner::RunOptions run = Options(frames);
    run.script = &script;
    Play(run);
}

// Checks after each frame, so at least one frame runs even if the condition already holds. Returns
// the number of frames run, or -1 when the bound passes first.
int64_t ScreenLevel::RunUntil(const std::function<bool()>& done, int64_t bound) {
    for (int64_t i = 1; i <= bound; ++i) {
        Run(1);
        if (done()) return i;
    }
    return -1;
}

// The first sound with this name decides; an unknown name reads as not playing, so a misspelt one
// looks like silence.
bool ScreenLevel::Playing(const std::string& effect) const {
    for (const Sound& s : audio()._sounds)
        if (s._name == effect) return s._source && s._source->isPlaying();
    return false;
}

// For "A/B/C", the engine finds A, then each transform looks up the next part. A part not found
// ends the walk with null.
engine::GameObject* ScreenLevel::Find(const std::string& path) const {
    std::stringstream parts(path);
    std::string part;
    std::getline(parts, part, '/');
    engine::GameObject* at = engine->Find(part);
    while (at && std::getline(parts, part, '/')) at = at->transform().Find(part);
    return at;
}

float ScreenLevel::MixerLevel(const char* parameter) const {
    // A value far outside usual decibel levels, so a failed lookup that leaves it alone stands
    // out.
    float db = 1000;
    EXPECT_TRUE(resources->mixer->GetFloat(parameter, db)) << parameter;
    return db;
}

void ScreenLevel::EnableSaving() const {
    SaveManager::_instance->Configure(*resources->files, resources->dataFolder,
                                      std::string(engine::Settings::kDefaultSavePassword));
}

// No file or a failed read gives nullopt quietly, while text that cannot be decoded also fails the
// test.
std::optional<SaveGame> ScreenLevel::SavedGame() const {
    const std::string path = SaveFileNames::SignedOutSave(resources->dataFolder);
    if (!resources->files->Exists(path)) return std::nullopt;
    auto text = resources->files->ReadAllText(path);
    if (!text) return std::nullopt;
    auto read = SaveGame::FromSaveText(*text, engine::Settings::kDefaultSavePassword);
    EXPECT_TRUE(read) << "the saved game does not read back";
    return read ? read.value() : std::nullopt;
}

int ScreenLevel::SavedScore(const SaveGame& save) const {
    // The leading :: is needed because inside this method the plain name means the method itself.
    auto score = ::SavedScore::Decrypt(save.Score, engine::Settings::kDefaultSavePassword);
    EXPECT_TRUE(score);
    return score ? score.value() : -1;
}

// Presses the widget's centre: x 100 and width 40 give 120. Press and release each get a frame, as
// without the Run between them the release would overwrite the press unseen. A failed ASSERT
// leaves only Tap, and the calling test carries on.
void ScreenLevel::Tap(const engine::GameObject* widget) {
    ASSERT_NE(widget, nullptr);
    const auto* rt = widget->GetComponent<engine::ui::RectTransform>();
    ASSERT_NE(rt, nullptr);
    const engine::ui::Rect r = rt->CanvasRect();
    const float x = r.x + r.width / 2, y = r.y + r.height / 2;
    engine->input().SetPointer(x, y, true);
    Run(1);
    engine->input().SetPointer(x, y, false);
    Run(1);
}
