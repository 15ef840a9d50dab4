#!/bin/sh
# Lays out the served folder of the browser build (run by cmake/Web.cmake after
# each link):
#   tools/web/stage.sh PAGE_DIR PROGRAM_DIR OUT_DIR
# PAGE_DIR holds our page files (app/pillfall/web), PROGRAM_DIR what emcc
# wrote (pillfall.js, .worker.js, .wasm, .data), OUT_DIR the folder a server
# serves (build-web/site). OUT_DIR holds the files to serve and nothing else:
# the build tree beside it (its cache, objects, test output) is never reachable.
#
# The four big files go out under names that carry their content's hash
# (pillfall.<16 hex>.wasm and so on), which the server lets browsers keep for a
# year: a new build gives a changed file a new name, so nothing stale is ever
# used. The page and the service worker keep their plain names (always asked
# again) and learn the hashed names here: the page through its pf-files data block,
# the worker through its file list and a cache named after the build. The
# same map is written to pillfall-files.json beside OUT_DIR (not served) for the
# tests and benchmarks. Every served file of some size gets a .gz twin.
set -eu
page=$1
program=$2
out=$3
mkdir -p "$out"
[ "$(cd "$program" && pwd -P)" != "$(cd "$out" && pwd -P)" ] ||
    { echo "stage: the program's folder and the served folder must differ" >&2; exit 1; }

# Written only when changed, so a server reading the folder never sees half a file.
put() {  # put TARGET < content
    tmp="$1.tmp.$$"
    cat >"$tmp"
    if cmp -s "$tmp" "$1"; then rm -f "$tmp"; else mv -f "$tmp" "$1"; fi
}

map=""
keep=""
for f in pillfall.js pillfall.worker.js pillfall.wasm pillfall.data; do
    [ -f "$program/$f" ] || { echo "stage: $program/$f is missing" >&2; exit 1; }
    hash=$(sha256sum "$program/$f" | cut -c1-16)
    name="${f%.*}.$hash.${f##*.}"
    if [ ! -f "$out/$name" ] || ! cmp -s "$program/$f" "$out/$name"; then
        put "$out/$name" <"$program/$f"
    fi
    [ -f "$out/$name.gz" ] || gzip -9 -n -c "$out/$name" | put "$out/$name.gz"
    map="$map${map:+,}\"$f\":\"$name\""
    keep="$keep $name $name.gz"
done

# Earlier builds' hashed files (and plain copies of the program that older
# layouts left here) are no longer named by anything.
find "$out" -maxdepth 1 -type f | while read -r old; do
    base=${old##*/}
    case "$base" in
    pillfall.js | pillfall.js.gz | pillfall.worker.js | pillfall.worker.js.gz | pillfall.wasm | pillfall.wasm.gz | \
        pillfall.data | pillfall.data.gz) rm -f "$old" ;;
    *)
        if printf '%s\n' "$base" | grep -Eq '^pillfall(\.worker)?\.[0-9a-f]{16}\.(js|wasm|data)(\.gz)?$'; then
            case " $keep " in *" $base "*) ;; *) rm -f "$old" ;; esac
        fi
        ;;
    esac
done

build_id=$(printf '%s' "$map" | sha256sum | cut -c1-16)
for f in "$page"/*; do
    base=${f##*/}
    case "$base" in
    pillfall.html)
        sed "s|<script id=\"pf-files\" type=\"application/json\">{[^}]*}</script>|<script id=\"pf-files\" type=\"application/json\">{$map}</script>|" \
            "$f" | put "$out/$base"
        ;;
    sw.js)
        hashed=$(printf '%s' "$map" | sed 's/"[^"]*"://g; s/,/, /g')
        sed -e "s|^var CACHE = .*|var CACHE = 'pillfall-$build_id';|" \
            -e "s|^var HASHED = .*|var HASHED = [$hashed];|" "$f" | put "$out/$base"
        ;;
    *) put "$out/$base" <"$f" ;;
    esac
done
printf '{%s}\n' "$map" | put "$out/../pillfall-files.json"
rm -f "$out/pillfall-files.json"

for f in pillfall.html pillfall-page.js sw.js; do
    gzip -9 -n -c "$out/$f" | put "$out/$f.gz"
done
