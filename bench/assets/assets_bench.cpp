// What the game pays at start-up for its art and sound, and per frame for the
// curtain. Targets: sprites + music + effects well under 300 ms of wall time
// together; one curtain frame at 540 x 960 under 2 ms.
#include <benchmark/benchmark.h>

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
