// One engine frame of a full level-20 field, and whole autoplayed games.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "Scripts/playfield/GameFieldController.h"
#include "runner/HeadlessRunner.h"
#include "runner/InputScript.h"

namespace {

// One frame of a level-20 field (84 viruses) with a pill falling: every
// component's Update, the turn cycle's virus count, the pill controller.
void BM_LevelFrame(benchmark::State& state) {
    engine::Engine e;
    runner::LevelOptions o;
    o.level = 20;
    o.speed = 1;
    o.seed = 5;
    runner::PrepareLevel(e, o);
    e.Step(1.0f / 60);
    e.Step(1.0f / 60);
    auto* field = e.FindWithTag("GameField")->GetComponent<GameFieldController>();
    int64_t frames = 0;
    for (auto _ : state) {
        e.Step(1.0f / 60);
        ++frames;
        // Keep the pill in its start hold (no lock, no spawn): the same frame every time.
        field->IsFirstPoolOfPills = true;
    }
    state.counters["viruses"] = e.CountWithTag("Virus");
    state.counters["objects"] = static_cast<double>(e.objectCount());
    benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// Frames per second of an autoplayed level-20 game at speed 3, to its end,
// set up as `pillfall --headless` sets it up (nothing drawn: no glides, no cell pictures).
void BM_AutoplayLevel20Speed3(benchmark::State& state) {
    int64_t frames = 0;
    uint64_t seed = 1;
    const auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Verifier());
    for (auto _ : state) {
        engine::Engine e;
        runner::LevelOptions o;
        o.level = 20;
        o.speed = 3;
        o.seed = seed++;
        const int64_t before = runner::PrepareLevel(e, o, resources);
        runner::RunOptions run;
        run.frames = 60 * 60 * 30;
        run.autoplay = true;
        run.untilEnd = true;
        run.framesBeforeLevel = before;
        frames += runner::RunLevel(e, run);
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_game"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutoplayLevel20Speed3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Input scripts: the longest range a script may name, and a recorded hour of
// play looked up frame by frame as a replay does.
void BM_InputScriptLongestRange(benchmark::State& state) {
    for (auto _ : state) {
        runner::InputScript script;
        benchmark::DoNotOptimize(script.Parse("1-10000000 left\n"));
        benchmark::DoNotOptimize(script.ActionsAt(9'999'999));
    }
}
BENCHMARK(BM_InputScriptLongestRange)->Unit(benchmark::kMicrosecond);

void BM_InputScriptReplayAnHour(benchmark::State& state) {
    runner::InputRecorder recorder;
    const int64_t frames = 60 * 60 * 60;
    for (int64_t f = 1; f <= frames; ++f)
        recorder.Record(f, static_cast<uint8_t>((f / 7) % 3 == 0 ? runner::kLeft : f % 11 == 0 ? runner::kRotate : 0));
    const std::string text = recorder.Text();
    for (auto _ : state) {
        runner::InputScript script;
        benchmark::DoNotOptimize(script.Parse(text));
        unsigned sum = 0;
        for (int64_t f = 1; f <= frames; ++f) sum += script.ActionsAt(f);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_InputScriptReplayAnHour)->Unit(benchmark::kMillisecond);

}  // namespace
