// Peak resident memory of one autoplayed level-20 game at speed 3.
#include <sys/resource.h>

#include <cstdio>

#include "runner/HeadlessRunner.h"

int main() {
    engine::Engine e;
    runner::LevelOptions o;
    o.level = 20;
    o.speed = 3;
    o.seed = 1;
    const int64_t before = runner::PrepareLevel(e, o);
    runner::RunOptions run;
    // At 60 frames a second this caps the game at 30 minutes, 108,000 frames, should it not end
    // sooner.
    run.frames = 60 * 60 * 30;
    run.autoplay = true;
    run.untilEnd = true;
    run.framesBeforeLevel = before;
    const int64_t frames = runner::RunLevel(e, run);
    rusage usage{};
    // The peak is the whole process's high-water mark, level set-up included; Linux gives it in
    // KiB, so 51200 prints as 50.0 MiB.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("frames %lld, peak resident memory %.1f MiB\n", static_cast<long long>(frames),
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
