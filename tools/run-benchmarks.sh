#!/bin/sh
# Runs every benchmark from a build folder (default: build) and prints its figures.
#   tools/run-benchmarks.sh [BUILD_DIR]
# The cloud benchmarks take a few minutes (a million-user scoreboard); skip
# them with SKIP_CLOUD=1.
set -eu
build=${1:-build}
echo "== playfield: one frame of a level-20 field; autoplayed level-20 games at speed 3"
"$build/bench/playfield/bench_playfield"
echo "== playfield: peak memory of one autoplayed level-20 game"
"$build/bench/playfield/bench_playfield_memory"
echo "== the built-in player: levels ended within 40,000 frames, over 500 seeds x levels 0-20 at each speed"
"$build/bench/playfield/bench_bot"
echo "== window: one drawn frame (software renderer), start-up to the first frame"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bench/window/bench_window"
echo "== whole processes: headless start-up, autoplayed games, window first frame and memory, idle menu"
python3 "$(dirname "$0")/../bench/process/process_bench.py" "$build"
echo "== the same on two cores"
python3 "$(dirname "$0")/../bench/process/process_bench.py" "$build" --cores 0,1 --quick
echo "== persistence: one save's cipher work, ours against libmcrypt + OpenSSL"
"$build/bench/persistence/bench_persistence"
echo "== assets: sprite and clip synthesis at start-up"
"$build/bench/assets/bench_assets"
echo "== audio: mixing cost"
"$build/bench/audio/bench_audio"
echo "== verified scores: proofs replayed per core, submission to the board at 32 clients"
"$build/bench/verify/bench_verify" --proofs 200 --clients 32 --rounds 4 --verifiers 4
if [ -z "${SKIP_CLOUD:-}" ]; then
    "$(dirname "$0")/../bench/cloud/run.sh" "$build"
fi
