// What the game pays at start-up for its art and sound, and per frame for the
// curtain. Targets: sprites + music + effects well under 300 ms of wall time
// together; one curtain frame at 540 x 960 under 2 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "Assets/Curtain.h"
#include "Assets/Music.h"
#include "Assets/SoundEffects.h"
#include "Assets/SpriteAtlas.h"

namespace {

void BM_BuildSprites(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Assets::BuildSprites());
}
BENCHMARK(BM_BuildSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildMusic(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Assets::BuildMusic());
}
BENCHMARK(BM_BuildMusic)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The music as the window plays it: one second of a level track made by its
// stream, a window at a time, as the mixer reads it. Target: under 10 ms (1 %
// of a core while it plays). The streams' own memory is counted as well.
void BM_StreamMusicSecond(benchmark::State& state) {
    std::vector<engine::AudioClip> music = Assets::StreamMusic();
    engine::AudioClip& track = music[static_cast<size_t>(state.range(0))];
    size_t at = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < 44100; ++i) {
            benchmark::DoNotOptimize(track.stream->Frame(at));
            at = at + 1 == track.frames() ? 0 : at + 1;
        }
    }
    state.SetLabel(track.name);
}
BENCHMARK(BM_StreamMusicSecond)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_BuildSoundEffects(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Assets::BuildSoundEffects());
}
BENCHMARK(BM_BuildSoundEffects)->Unit(benchmark::kMillisecond);

void BM_CurtainFrame(benchmark::State& state) {
    engine::Image frame(540, 960);
    Assets::DrawCurtain(frame, 0.5f, Assets::kDefaultCurtainSmoothing);  // builds the cloth once
    float cut = 1.2f;
    for (auto _ : state) {
        Assets::DrawCurtain(frame, cut, Assets::kDefaultCurtainSmoothing);
        cut = cut < -0.3f ? 1.2f : cut - 0.01f;
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_CurtainFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
