#!/bin/sh
# The browser build's benchmarks (bench_web.js says what each figure is).
#   bench/web/run.sh [WEB_BUILD [BUILD]]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
web=${1:-$root/build-web}
build=${2:-$root/build}
cache_root=${PF_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pillfall-web}
driver="$cache_root/node-puppeteer-core-23.11.1"
[ -d "$driver/node_modules/puppeteer-core" ] || { echo "bench-web: run make test-web once (it installs the driver)" >&2; exit 1; }
# Lighthouse, pinned (the newer ones want a newer Node), installed once beside the driver.
lighthouse="$cache_root/node-lighthouse-12.2.3"
if [ ! -x "$lighthouse/node_modules/.bin/lighthouse" ]; then
    mkdir -p "$lighthouse"
    (cd "$lighthouse" && npm i -E --no-audit --no-fund --silent lighthouse@12.2.3 >/dev/null)
fi
PF_LIGHTHOUSE="$lighthouse/node_modules/.bin/lighthouse" NODE_PATH="$driver/node_modules" PF_WEB="$web/site" PF_CLOUD="$build/app/pillfall-cloud/pillfall-cloud" node "$here/bench_web.js"
