/*
 * Prepares what the scenes share for the life of the app: the data folder, preferences, mixer,
 * sprites and sounds. LoadResources sets up storage first, then the mixer, then as much art and
 * audio as the options ask for. The result is filled through a mutable pointer and returned as
 * const, so its holders share one read-only object. When the last of them lets go, the destructor
 * removes the data folder if it was a temporary one.
 */
#include "Scenes/GameResources.h"

#include <cstdlib>
#include <filesystem>

#include "platform/engine/DataFolder.h"
#include "platform/engine/Log.h"

#include "Assets/Music.h"
#include "Assets/SoundEffects.h"
#include "Scenes/LevelScreen.h"
#include "Scripts/persistence/SaveFileNames.h"

namespace Scenes {

namespace {
constexpr std::chrono::seconds kStaleTemporaryAge{60};
}  // namespace

// Only a folder made by mkdtemp is deleted; one passed in the options stays. The error_code
// overload keeps a failed removal from throwing out of the destructor.
GameResources::~GameResources() {
    if (!temporaryFolder || dataFolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dataFolder, ec);
}

std::shared_ptr<const GameResources> LoadResources(const ResourceOptions& options) {
    auto r = std::make_shared<GameResources>();
    const engine::LogSink log = engine::DebugLogSink();
    r->settings = options.settings;
    r->servicesInline = options.servicesInline;
    r->runs = options.runs;
    r->watchRuns = options.watchRuns;
    r->glides = options.glides;
    r->looks = options.looks;
    r->embeddedVerifier = options.embeddedVerifier;
    r->files = std::make_shared<engine::Files>(log);
    r->dataFolder = options.dataFolder;
    if (r->dataFolder.empty()) {
        // A writable array, since mkdtemp replaces the X's in place and returns a pointer to this
        // same buffer. The flag is set only on success, so a failure leaves the destructor nothing
        // to remove.
        char pattern[] = "/tmp/pillfall-XXXXXX";
        if (const char* made = mkdtemp(pattern)) {
            r->dataFolder = made;
            r->temporaryFolder = true;
        }
    }
    engine::DataFolder::Ensure(r->dataFolder, log);
    // Saves cut off by a crash leave their temporary files; a minute's age
    // spares one that another running copy of the game is writing now.
    r->files->RemoveStaleTemporaries(r->dataFolder, kStaleTemporaryAge, SaveFileNames::IsGameFile);
    r->preferences = std::make_shared<engine::Preferences>(*r->files, r->dataFolder + std::string(engine::Preferences::kFileName), log);
    r->mixer = std::make_shared<engine::AudioMixer>();
    r->mixer->UseLimiter();
    r->mixer->ExposeVolume("MusicVol", r->mixer->AddGroup("Music"));
    r->mixer->ExposeVolume("SoundsVol", r->mixer->AddGroup("Sounds"));
    // Without audio both clip lists stay empty, but the mixer and its groups exist, so code that
    // sets volumes needs no special case.
    if (!options.audio) {
        if (options.art) r->atlas = std::make_shared<const engine::SpriteAtlas>(Assets::BuildSprites());
        r->imageEffects = {CurtainEffect()};
        return r;
    }
    // Without samples, music and effects both come from the length lists. With them, music is
    // streamed here and the effects are built in full further down, after the atlas.
    if (!options.samples) {
        for (auto& clip : Assets::MusicLengths()) r->music.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
        for (auto& clip : Assets::SoundEffectLengths())
            r->effects.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
    } else {
        // Streams: a track's notes are synthesized as it plays, nothing before.
        for (auto& clip : Assets::StreamMusic()) r->music.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
    }
    if (options.art) r->atlas = std::make_shared<const engine::SpriteAtlas>(Assets::BuildSprites());
    r->imageEffects = {CurtainEffect()};  // painted on first use, so free until drawn
    if (options.samples) {
        for (auto& clip : Assets::BuildSoundEffects())
            r->effects.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
    }
    return r;
}

}  // namespace Scenes
