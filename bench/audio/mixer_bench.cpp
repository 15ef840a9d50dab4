// Mixing cost per second of audio. A frame of the game has 16.7 ms; the mix
// for that frame (735 frames of sound) should stay well under a millisecond
// with music and a dozen effects, so that the window's main loop has room.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioFormat.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"

namespace {

std::shared_ptr<const engine::AudioClip> Tone(double seconds, double hz, int channels) {
    auto c = std::make_shared<engine::AudioClip>();
    c->channels = channels;
    const auto frames = static_cast<size_t>(seconds * 44100);
    for (size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            c->samples.push_back(0.2f * static_cast<float>(std::sin(6.283185307 * hz * static_cast<double>(i) / 44100)));
    return c;
}

struct Scene {
    engine::AudioMixer mixer;
    engine::Engine engine;

    explicit Scene(int effects) {
        auto& music = mixer.AddGroup("Music");
        auto& sounds = mixer.AddGroup("Sounds");
        auto& track = engine.CreateObject("music").AddComponent<engine::AudioSource>();
        track.SetOutput(&music);
        track.SetClip(Tone(30, 220, 2));
        track.loop = true;
        track.Play();
        auto effect = Tone(2, 880, 1);
        for (int i = 0; i < effects; ++i) {
            auto& s = engine.CreateObject("effect").AddComponent<engine::AudioSource>();
            s.SetOutput(&sounds);
            s.SetClip(effect);
            s.pitch = 0.7f + 0.13f * static_cast<float>(i);
            s.loop = true;
            s.Play();
        }
    }
};

// One second of sound, in blocks of one 60 Hz frame.
void BM_RenderOneSecond(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    std::vector<float> block(735 * engine::kOutputChannels);
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) scene.mixer.Render(block.data(), 735);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["voices"] = static_cast<double>(state.range(0) + 1);
}
BENCHMARK(BM_RenderOneSecond)->Arg(0)->Arg(4)->Arg(12)->Unit(benchmark::kMicrosecond);

// The same with the true-peak limiter on the final mix, as the app plays it:
// quiet (under the point where it must look between samples) and loud.
void BM_RenderOneSecondLimited(benchmark::State& state) {
    Scene scene(12);
    scene.mixer.UseLimiter();
    for (auto& g : scene.mixer.FindMatchingGroups("Master/")) g->SetVolumeDb(state.range(0) ? 6.0f : -20.0f);
    std::vector<float> block(735 * engine::kOutputChannels);
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) scene.mixer.Render(block.data(), 735);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetLabel(state.range(0) ? "loud" : "quiet");
}
BENCHMARK(BM_RenderOneSecondLimited)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AdvanceOneSecondHeadless(benchmark::State& state) {
    Scene scene(12);
    for (auto _ : state)
        for (int i = 0; i < 60; ++i) scene.mixer.Advance(735);
}
BENCHMARK(BM_AdvanceOneSecondHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
