#include "Scenes/GameResources.h"

#include <cstdlib>
#include <filesystem>
#include <future>

#include "platform/engine/DataFolder.h"
#include "platform/engine/Log.h"

#include "Assets/Music.h"
#include "Assets/SoundEffects.h"
#include "Scenes/LevelScreen.h"

namespace Scenes {

GameResources::~GameResources() {
    if (!temporaryFolder || dataFolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dataFolder, ec);
}

namespace {

// One track at a time, so only one song's working buffers exist at once and a
// small machine keeps a core for the frames; a track some source is already
// playing (silently) goes first.
// The sound effects come first: they are short (a few milliseconds for all of
// them) and the first click may want one. Rendered here rather than before
// the first frame, which would wait for them.
void RenderMusicBehind(engine::StopFlag stop, std::vector<std::shared_ptr<engine::LateSamples>> effects,
                       std::vector<std::shared_ptr<engine::LateSamples>> tracks) {
    if (!effects.empty()) {
        std::vector<engine::AudioClip> clips = Assets::BuildSoundEffects();
        for (size_t i = 0; i < clips.size() && i < effects.size(); ++i) effects[i]->Publish(std::move(clips[i].samples));
    }
    for (size_t done = 0; done < tracks.size() && !stop.stop_requested(); ++done) {
        size_t next = tracks.size();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->ready()) continue;
            if (next == tracks.size()) next = i;
            if (tracks[i]->wanted()) {
                next = i;
                break;
            }
        }
        if (next == tracks.size()) return;
        std::vector<float> samples = Assets::RenderMusicSamples(next, stop);
        if (stop.stop_requested()) return;  // cut short: never published, so the clip stays silent
        tracks[next]->Publish(std::move(samples));
    }
}

}  // namespace

std::shared_ptr<const GameResources> LoadResources(const ResourceOptions& options) {
    auto r = std::make_shared<GameResources>();
    const engine::LogSink log = engine::DebugLogSink();
    r->settings = options.settings;
    r->servicesInline = options.servicesInline;
    r->files = std::make_shared<engine::Files>(log);
    r->dataFolder = options.dataFolder;
    if (r->dataFolder.empty()) {
        char pattern[] = "/tmp/pillfall-XXXXXX";
        if (const char* made = mkdtemp(pattern)) {
            r->dataFolder = made;
            r->temporaryFolder = true;
        }
    }
    engine::DataFolder::Ensure(r->dataFolder, log);
    r->preferences = std::make_shared<engine::Preferences>(*r->files, r->dataFolder + std::string(engine::Preferences::kFileName), log);
    r->mixer = std::make_shared<engine::AudioMixer>();
    r->mixer->ExposeVolume("MusicVol", r->mixer->AddGroup("Music"));
    r->mixer->ExposeVolume("SoundsVol", r->mixer->AddGroup("Sounds"));
    if (!options.audio) {
        if (options.art) r->atlas = std::make_shared<const engine::SpriteAtlas>(Assets::BuildSprites());
        r->imageEffects = {CurtainEffect()};
        return r;
    }
    if (!options.samples) {
        for (auto& clip : Assets::MusicLengths()) r->music.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
        for (auto& clip : Assets::SoundEffectLengths())
            r->effects.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
    } else if (options.musicBehind) {
        std::vector<std::shared_ptr<engine::LateSamples>> late, lateEffects;
        for (auto& clip : Assets::MusicLengths()) {
            clip.late = late.emplace_back(std::make_shared<engine::LateSamples>());
            r->music.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
        }
        for (auto& clip : Assets::SoundEffectLengths()) {
            clip.late = lateEffects.emplace_back(std::make_shared<engine::LateSamples>());
            r->effects.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
        }
        r->musicWorker = engine::StoppableThread(RenderMusicBehind, std::move(lateEffects), std::move(late));
    }
    std::future<std::vector<engine::AudioClip>> music;
    if (options.samples && !options.musicBehind) music = std::async(std::launch::async, [] { return Assets::BuildMusic(); });
    if (options.art) r->atlas = std::make_shared<const engine::SpriteAtlas>(Assets::BuildSprites());
    r->imageEffects = {CurtainEffect()};  // painted on first use, so free until drawn
    if (music.valid())
        for (auto& clip : music.get()) r->music.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
    if (options.samples && !options.musicBehind) {
        for (auto& clip : Assets::BuildSoundEffects())
            r->effects.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
    }
    return r;
}

}  // namespace Scenes
