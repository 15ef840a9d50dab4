#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan in their
# own build folder, then runs each one for a bounded time. A crash, a failed
# check or a sanitizer report makes this script fail.
#
#   tools/run-fuzz.sh                 every fuzz_* target, 30 s each
#   FUZZ_SECONDS=300 tools/run-fuzz.sh fuzz_save_text
#
# Seeds come from fuzz/<area>/seeds/<target>/ when present; the working corpus
# lives in the build folder, never in the source tree.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-4}
mkdir -p "$build"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPF_BUILD_FUZZ=ON -DPF_SANITIZE=ON -DPF_BUILD_BENCH=OFF -DPF_WERROR="${WERROR:-OFF}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }

if [ "$#" -gt 0 ]; then
    targets="$*"
else
    targets=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\).*/\1/p')
fi
[ -n "$targets" ] || { echo "run-fuzz: no fuzz_* targets"; exit 1; }

passed=0
failed=0
for target in $targets; do
    cmake --build "$build" -j "$jobs" --target "$target"
    binary=$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n 1)
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    for seeds in "$root"/fuzz/*/seeds/"$target"; do
        [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
    done
    echo "run-fuzz: $target for ${seconds}s"
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/$target-" "$corpus"; then
        passed=$((passed + 1))
    else
        echo "run-fuzz: $target FAILED (artifacts: $build/$target-*)"
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
