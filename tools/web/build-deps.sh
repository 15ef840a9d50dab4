#!/bin/sh
# Builds the C libraries of the browser build (SDL2, SDL2_ttf, FreeType, zlib,
# libpng, OpenSSL's libcrypto) with emscripten from Debian's source packages,
# once, into a prefix outside the clone:
#   ${PF_WEB_CACHE:-$XDG_CACHE_HOME/pillfall-web}/<key>
# The key hashes the pinned versions, the recipe number below, the flags and
# emcc's version, so a change to any of them builds a new prefix and an
# unchanged one is reused as it is. Each library is stamped when installed, so
# a build that stopped part-way goes on where it stopped. Prints the prefix on
# its last line.
#
# The sources come through apt-get with a source list of our own under the
# cache folder (its own lists and package cache too): the machine's apt set-up
# is read by nothing here and changed by nothing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-4}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Every library is built with threads (the game runs its online requests and
# start-up work on threads, see README), optimized for size and speed alike.
WEB_CFLAGS="-O2 -pthread"
# Raise when a library's build steps below change what they install.
RECIPE=1

cache_root=${PF_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pillfall-web}
key=$( { grep -v '^#' "$here/versions.txt"; echo "$RECIPE $WEB_CFLAGS"; emcc --version | head -1; } | sha256sum | cut -c1-16)
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$cache_root/work-$key"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src" "$prefix"

cat >"$work/apt/sources.list" <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
apt_opts="-o Dir::Etc::sourcelist=$work/apt/sources.list -o Dir::Etc::sourceparts=/nonexistent
 -o Dir::State::Lists=$work/apt/lists -o Dir::Cache=$work/apt/cache -o APT::Sandbox::User=root"
fetched="$work/src/.fetched"
if [ ! -f "$fetched" ]; then
rm -rf "$work/src" && mkdir -p "$work/src"
# shellcheck disable=SC2086
apt-get $apt_opts -qq update

# Each pin must be served as it is; a moved archive is a clear stop, not a silent other version.
grep -v '^#' "$here/versions.txt" | while read -r pkg version; do
    [ -n "$pkg" ] || continue
    # shellcheck disable=SC2086
    if ! apt-cache $apt_opts showsrc "$pkg" | grep -qx "Version: $version"; then
        # shellcheck disable=SC2086
        served=$(apt-cache $apt_opts showsrc "$pkg" | sed -n 's/^Version: //p' | tr '\n' ' ')
        echo "build-deps: $pkg $version is not in the archive (it serves: $served); move the pin in tools/web/versions.txt" >&2
        exit 1
    fi
    # shellcheck disable=SC2086
    if ! (cd "$work/src" && apt-get $apt_opts -qq source "$pkg=$version" >/dev/null); then
        echo "build-deps: $pkg $version is listed but could not be fetched; move the pin in tools/web/versions.txt" >&2
        exit 1
    fi
done
touch "$fetched"
fi

# What the builds print goes to a log, shown in part when one fails.
log="$work/build.log"
trap 'status=$?; [ $status -eq 0 ] || { tail -n 40 "$log" >&2 2>/dev/null; echo "build-deps: failed, full log: $log" >&2; }' EXIT

src() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

# The toolchain file of Debian's emscripten, with our prefix searched first.
cmake_web() {
    emcmake cmake -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_C_FLAGS="$WEB_CFLAGS" -DCMAKE_CXX_FLAGS="$WEB_CFLAGS" \
        -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
}
build_install() {
    cmake --build "$1" -j "$jobs" >>"$log" 2>&1
    cmake --install "$1" >>"$log" 2>&1
}

# Runs one library's build unless it is stamped in the prefix already.
stage() {
    name=$1
    shift
    [ -f "$prefix/.built-$name" ] && return 0
    echo "build-deps: $name" >&2
    "$@"
    touch "$prefix/.built-$name"
}

build_zlib() {
    # Its own configure: the source package lacks files its CMake set-up wants.
    d=$(src zlib)
    (cd "$d" && make distclean >/dev/null 2>&1 || true
     CFLAGS="$WEB_CFLAGS" emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" libz.a &&
        make install) >>"$log" 2>&1
}

build_png() {
    d=$(src libpng1.6)
    cmake_web -S "$d" -B "$work/b-png" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY=""
    build_install "$work/b-png"
}

build_freetype() {
    # Against our zlib: FreeType's own copy of zlib would clash with libz at the link.
    d=$(src freetype)
    cmake_web -S "$d" -B "$work/b-ft" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
    build_install "$work/b-ft"
}

build_sdl() {
    d=$(src libsdl2)
    cmake_web -S "$d" -B "$work/b-sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_THREADS=ON -DSDL_PTHREADS=ON
    build_install "$work/b-sdl"
}

build_ttf() {
    d=$(src libsdl2-ttf)
    cmake_web -S "$d" -B "$work/b-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
        -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype" \
        -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
    build_install "$work/b-ttf"
}

build_crypto() {
    d=$(src openssl)
    (
        cd "$d"
        # A generic 32-bit target without assembly; randomness from /dev/urandom, which
        # emscripten backs with the browser's crypto.getRandomValues.
        CC=emcc AR=emar RANLIB=emranlib CFLAGS="$WEB_CFLAGS" ./Configure linux-generic32 no-asm no-shared no-dso \
            no-engine no-afalgeng no-tests no-ui-console no-secure-memory no-async \
            --with-rand-seed=devrandom --prefix="$prefix" --libdir=lib
        make -j "$jobs" build_generated
        make -j "$jobs" libcrypto.a
        mkdir -p "$prefix/include" "$prefix/lib"
        cp -r include/openssl "$prefix/include/"
        cp libcrypto.a "$prefix/lib/"
    ) >>"$log" 2>&1
}

stage zlib build_zlib
stage libpng build_png
stage freetype build_freetype
stage SDL2 build_sdl
stage SDL2_ttf build_ttf
stage libcrypto build_crypto

# Header-only libraries from the machine's Debian packages (nlohmann-json, CLI11, stb),
# with their CMake package files, found through the prefix like the rest.
mkdir -p "$prefix/share/cmake"
cp -r /usr/include/nlohmann /usr/include/CLI /usr/include/stb "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$prefix/share/cmake/"

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
