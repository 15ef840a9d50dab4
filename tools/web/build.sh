#!/bin/sh
# make web: the game for the browser, built in build-web/ and staged into
# build-web/site/, the folder to serve (pillfall.html and its .js, .wasm, .data
# and worker under content-hashed names, the manifest and the service worker).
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
# emcc hands each compile to ccache (cache outside the clone, paths relative to
# it), so a fresh clone's browser build reuses the objects of an earlier one.
if [ -z "${EM_COMPILER_WRAPPER:-}" ] && command -v ccache >/dev/null 2>&1; then
    export EM_COMPILER_WRAPPER=ccache CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi
prefix=$("$here/build-deps.sh" | tail -n 1)
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPF_WEB_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j "$JOBS" --target pillfall_web
cd "$build/site" && ls -l pillfall.html pillfall.*.js pillfall.*.wasm pillfall.*.data
