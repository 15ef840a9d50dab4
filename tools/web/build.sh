#!/bin/sh
# make web: the game for the browser, into build-web/ (pillfall.html and its
# .js, .wasm, .data, worker, manifest and service worker).
#   1. the Debian packages of tools/web/deps.txt (emscripten, Chromium, ...)
#   2. the C libraries, built once into a cache outside the clone (build-deps.sh)
#   3. the game, with emscripten's CMake toolchain
# WEB_BUILD names another build folder; JOBS the parallel jobs.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${WEB_BUILD:-$root/build-web}
export JOBS=${JOBS:-4}
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

"$root/tools/install-deps.sh" "$here/deps.txt"
prefix=$("$here/build-deps.sh" | tail -n 1)
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPF_WEB_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j "$JOBS" --target pillfall_web
ls -l "$build"/pillfall.html "$build"/pillfall.js "$build"/pillfall.wasm "$build"/pillfall.data
