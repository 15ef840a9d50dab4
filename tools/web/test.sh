#!/bin/sh
# make test-web: the browser build in headless Chromium, served by
# pillfall-cloud on loopback (tools/web/browser_test.js has the cases).
#   WEB_BUILD  the browser build (default build-web; its site/ is served)
#   BUILD      the desktop build with pillfall-cloud (default build)
# The test driver (puppeteer-core from npm) is installed once into the cache
# folder beside the libraries, outside the clone.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
web=${WEB_BUILD:-$root/build-web}
build=${BUILD:-$root/build}
cache_root=${PF_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pillfall-web}
driver_version=23.11.1
driver="$cache_root/node-puppeteer-core-$driver_version"

if [ ! -f "$driver/node_modules/puppeteer-core/package.json" ]; then
    mkdir -p "$driver"
    (cd "$driver" && npm install --no-audit --no-fund --silent "puppeteer-core@$driver_version" >/dev/null)
fi
for f in "$web/site/pillfall.html" "$web/pillfall-files.json" "$build/app/pillfall-cloud/pillfall-cloud" \
    "$build/tests/cloud/pf_test_issuer"; do
    [ -e "$f" ] || { echo "test-web: $f is missing (make web; make build)" >&2; exit 1; }
done

NODE_PATH="$driver/node_modules" PF_WEB="$web/site" PF_CLOUD="$build/app/pillfall-cloud/pillfall-cloud" \
    PF_ISSUER="$build/tests/cloud/pf_test_issuer" \
    PF_CHROMIUM=${PF_CHROMIUM:-/usr/bin/chromium} node "$here/browser_test.js" "$@"
