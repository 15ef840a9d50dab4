// bench_bot [--seeds N] [--levels FIRST-LAST] [--speeds LIST] [--threads N] [--within FRAMES] [--worst N]
//
// How often the built-in player finishes a level: over a fixed table of seeds
// x virus levels at each speed, every level is autoplayed to its end or to the
// hour a proof may hold (216,000 frames), and the bench prints, per speed, the
// share of levels that ended (cleared or lost) within --within frames (default
// 40,000, about 11 minutes), the share cleared, and the share that never ended
// (played on for the whole hour). Targets: at least 99 % ended within 40,000
// frames at levels 0-6 and 90 % at 0-20, none never ending.
//
// The full table is 500 seeds x levels 0-20 x speeds 1-3 (31,500 levels); the
// levels run on --threads threads (default: every core this process may use).
// A smaller table for quick checks: --seeds 50 --speeds 2.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/proof/LevelProof.h"
#include "runner/HeadlessRunner.h"

namespace {

// The table's seeds: a fixed spread over the range the service hands out.
uint64_t SeedOf(int index) {
    uint64_t z = 0x9e3779b97f4a7c15ull * static_cast<uint64_t>(index + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return (z ^ (z >> 31)) & ((1ull << 53) - 1);
}

struct Entry {
    int seed = 0, level = 0, speed = 1;
};

struct Outcome {
    int64_t frames = 0;
    bool cleared = false, lost = false;
};

Outcome Play(const Entry& c, const std::shared_ptr<const Scenes::GameResources>& resources) {
    engine::Engine e;
    runner::LevelOptions o;
    o.level = static_cast<float>(c.level);
    o.speed = c.speed;
    o.seed = SeedOf(c.seed);
    runner::RunOptions run;
    run.framesBeforeLevel = runner::PrepareLevel(e, o, resources);
    run.frames = proof::kMaxFrames;
    run.autoplay = true;
    run.untilEnd = true;
    Outcome out;
    out.frames = runner::RunLevel(e, run);
    if (const InGameUIManager* ui = InGameUIManager::_instance.get()) {
        out.cleared = ui->IsLevelCompleteUIShowed();
        out.lost = ui->IsLevelFailedUIShowed();
    }
    e.Quit();
    return out;
}

int CoresAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    int seeds = 500, firstLevel = 0, lastLevel = 20, threads = CoresAvailable(), worst = 5;
    int64_t within = 40000;
    std::vector<int> speeds = {1, 2, 3};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--seeds") {
            seeds = std::max(1, std::atoi(value.c_str()));
        } else if (flag == "--levels") {
            if (std::sscanf(value.c_str(), "%d-%d", &firstLevel, &lastLevel) != 2)
                firstLevel = lastLevel = std::atoi(value.c_str());
            firstLevel = std::clamp(firstLevel, 0, 20);
            lastLevel = std::clamp(lastLevel, firstLevel, 20);
        } else if (flag == "--speeds") {
            speeds.clear();
            for (char ch : value)
                if (ch >= '1' && ch <= '3') speeds.push_back(ch - '0');
            if (speeds.empty()) speeds = {1, 2, 3};
        } else if (flag == "--threads") {
            threads = std::max(1, std::atoi(value.c_str()));
        } else if (flag == "--within") {
            within = std::max<int64_t>(1, std::atoll(value.c_str()));
        } else if (flag == "--worst") {
            worst = std::max(0, std::atoi(value.c_str()));
        } else {
            std::fprintf(stderr, "bench_bot: unknown option %s\n", flag.c_str());
            return 2;
        }
    }

    std::vector<Entry> table;
    for (int speed : speeds)
        for (int level = firstLevel; level <= lastLevel; ++level)
            for (int s = 0; s < seeds; ++s) table.push_back({s, level, speed});
    // The slow levels are the high ones: hand them out first, so no thread is left with a long tail.
    std::stable_sort(table.begin(), table.end(), [](const Entry& a, const Entry& b) { return a.level > b.level; });
    std::vector<Outcome> outcomes(table.size());
    std::atomic<size_t> next{0};
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            const auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Verifier());
            for (size_t i = next++; i < table.size(); i = next++) outcomes[i] = Play(table[i], resources);
        });
    }
    for (auto& t : pool) t.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    int64_t frames = 0;
    for (const Outcome& o : outcomes) frames += o.frames;
    std::printf("%zu levels (%d seeds x levels %d-%d x %zu speeds) on %d threads: %.1f s, %.0f frames/s\n", table.size(),
                seeds, firstLevel, lastLevel, speeds.size(), threads, wall, static_cast<double>(frames) / wall);
    std::printf("speed  levels  ended within %lld frames  cleared within  lost  never ended (%u frames)\n",
                static_cast<long long>(within), proof::kMaxFrames);
    const auto row = [&](int speed, int lo, int hi) {
        int n = 0, ended = 0, cleared = 0, lost = 0, never = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const Entry& c = table[i];
            if (c.speed != speed || c.level < lo || c.level > hi) continue;
            const Outcome& o = outcomes[i];
            ++n;
            const bool endedInTime = (o.cleared || o.lost) && o.frames <= within;
            ended += endedInTime;
            cleared += o.cleared && o.frames <= within;
            lost += o.lost;
            never += !o.cleared && !o.lost;
        }
        if (n == 0) return;
        std::printf("%5d  %2d-%-2d   %6.2f %%                   %6.2f %%       %5.2f %%  %5.2f %% (%d)\n", speed, lo, hi,
                    Percent(ended, n), Percent(cleared, n), Percent(lost, n), Percent(never, n), never);
    };
    for (int speed : speeds) {
        if (firstLevel <= 6) row(speed, firstLevel, std::min(6, lastLevel));
        if (lastLevel > 6) row(speed, std::max(7, firstLevel), lastLevel);
        row(speed, firstLevel, lastLevel);
    }
    // The longest levels that did not end in time, to look at with `pillfall --headless --autoplay`.
    std::vector<size_t> slow;
    for (size_t i = 0; i < table.size(); ++i)
        if (!(outcomes[i].cleared || outcomes[i].lost) || outcomes[i].frames > within) slow.push_back(i);
    std::sort(slow.begin(), slow.end(), [&](size_t a, size_t b) { return outcomes[a].frames > outcomes[b].frames; });
    for (size_t k = 0; k < slow.size() && k < static_cast<size_t>(worst); ++k) {
        const Entry& c = table[slow[k]];
        std::printf("  not ended in time: --level %d --speed %d --seed %llu (%lld frames%s)\n", c.level, c.speed,
                    static_cast<unsigned long long>(SeedOf(c.seed)), static_cast<long long>(outcomes[slow[k]].frames),
                    outcomes[slow[k]].cleared ? ", cleared" : outcomes[slow[k]].lost ? ", lost" : ", never ended");
    }
    return 0;
}
