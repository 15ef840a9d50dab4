#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan in their
# own build folder, then runs each one for a bounded time. A crash, a failed
# check or a sanitizer report makes this script fail.
#
#   tools/run-fuzz.sh                 every fuzz_* target, 30 s each
#   FUZZ_SECONDS=300 tools/run-fuzz.sh fuzz_save_text
#
# Seeds come from fuzz/<area>/seeds/<target>/ when present; the working corpus
# lives in the build folder, never in the source tree. The targets run side by
# side, JOBS at a time (default 4); each one's output goes to its log in the
# build folder, shown whole when it fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-4}
mkdir -p "$build"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPF_BUILD_FUZZ=ON -DPF_SANITIZE=ON -DPF_BUILD_BENCH=OFF -DPF_WERROR="${WERROR:-OFF}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 ${DEBUGFLAG:--g1} -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 ${DEBUGFLAG:--g1} -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }

if [ "$#" -gt 0 ]; then
    targets="$*"
else
    targets=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\).*/\1/p')
fi
[ -n "$targets" ] || { echo "run-fuzz: no fuzz_* targets"; exit 1; }

# One build of every target (its compiles in parallel), then the runs, up to
# JOBS at once: each fuzzer is one process on one core.
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets

run_one() {  # run_one TARGET: its output to $build/TARGET.log, its verdict to $build/TARGET.status
    target=$1
    binary=$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n 1)
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    for seeds in "$root"/fuzz/*/seeds/"$target"; do
        [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
    done
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/$target-" "$corpus" >"$build/$target.log" 2>&1; then
        echo ok >"$build/$target.status"
    else
        echo failed >"$build/$target.status"
    fi
}

running=0
for target in $targets; do
    rm -f "$build/$target.status"
    echo "run-fuzz: $target for ${seconds}s"
    run_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait

passed=0
failed=0
for target in $targets; do
    if [ "$(cat "$build/$target.status" 2>/dev/null)" = ok ]; then
        tail -n 3 "$build/$target.log"
        passed=$((passed + 1))
    else
        cat "$build/$target.log" 2>/dev/null
        echo "run-fuzz: $target FAILED (artifacts: $build/$target-*, log: $build/$target.log)"
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
