# Pillfall: the two commands of the README.
#   make play   installs what is missing, builds the game (only what playing
#               needs), and opens it
#   make test   installs what is missing, builds both flavours and the browser
#               build, runs every test: the normal and the sanitizer flavour's
#               suites, the fuzz targets, and the browser tests in Chromium
#
# Other targets: build, test-fast (the normal flavour only), test-sanitize,
# test-fuzz (each fuzz target for FUZZ_SECONDS, default 20), web, test-web,
# bench, update-gallery (writes the screen gallery's reference pictures
# again, after a screen changed on purpose), clean. Compiles go through ccache when it is there (cache in
# ~/.cache/ccache), so a fresh clone rebuilds little.
#
# WERROR=ON makes compiler warnings fatal (CI sets it); by default they are
# only printed, so a new compiler's false positive does not stop a build.
# DEBUGFLAG is the debug information of the builds: -g1 (the default), line
# tables only, compiles a third faster at -O2 than -g and still gives
# backtraces and sanitizer reports with file and line; DEBUGFLAG=-g for a
# debugger that shows variables. CI builds with the default, so the compiles
# of a developer's `make test` are in ccache for it.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
BUILD     ?= build
SANBUILD  ?= build-sanitize
PLAYARGS  ?=
WERROR    ?= OFF
DEBUGFLAG ?= -g1
# Tests run two to a core: most of them spend their time waiting on a server,
# a timer or a child process, not computing.
TESTJOBS  ?= $(shell echo $$(( $(JOBS) * 2 )))

.PHONY: all deps build build-sanitize play test test-fast test-sanitize test-fuzz bench clean update-gallery

all: build

deps:
	@tools/install-deps.sh

# Configured on every build (a second or two), so that WERROR given now
# applies to a folder configured earlier.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPF_WERROR=$(WERROR) \
	    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $(DEBUGFLAG) -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 $(DEBUGFLAG) -DNDEBUG" >/dev/null

# What playing needs: the game, and the verifier its embedded service runs
# for the verified board (the default). Tests, benchmarks and tools wait for
# `make build`.
PLAY_TARGETS = pillfall pillfall-verify

build: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: deps
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DPF_SANITIZE=ON -DPF_BUILD_BENCH=OFF \
	    -DCMAKE_CXX_FLAGS_DEBUG="$(DEBUGFLAG)" -DCMAKE_C_FLAGS_DEBUG="$(DEBUGFLAG)" -DPF_WERROR=$(WERROR) >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS)

play: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target $(PLAY_TARGETS)
	$(BUILD)/app/pillfall/pillfall $(PLAYARGS)

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(TESTJOBS)

test-sanitize: build-sanitize
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --test-dir $(SANBUILD) --output-on-failure -j $(TESTJOBS)

test-fuzz: deps
	FUZZ_SECONDS=$${FUZZ_SECONDS:-20} JOBS=$(JOBS) WERROR=$(WERROR) DEBUGFLAG=$(DEBUGFLAG) tools/run-fuzz.sh

# The browser build goes on in the background while the native suites run
# (tools/web/background.sh: on a fresh machine its libraries are minutes of
# mostly one-core work); its tests run once both are done.
test: deps
	@WEB_BUILD=$(CURDIR)/$(WEBBUILD) JOBS=$(JOBS) tools/web/background.sh start
	@$(MAKE) --no-print-directory test-fast test-sanitize test-fuzz || \
	    { WEB_BUILD=$(CURDIR)/$(WEBBUILD) tools/web/background.sh stop; exit 1; }
	@WEB_BUILD=$(CURDIR)/$(WEBBUILD) tools/web/background.sh wait
	WEB_BUILD=$(CURDIR)/$(WEBBUILD) BUILD=$(CURDIR)/$(BUILD) tools/web/test.sh

bench: build
	tools/run-benchmarks.sh $(BUILD)

# Every reference of the screen gallery drawn again from today's screens (a
# screen dropped from the table leaves no picture behind). Look at them
# (git status, an image viewer) before committing.
update-gallery: build
	rm -f tests/gallery/references/*.png
	PF_GALLERY_UPDATE=1 ctest --test-dir $(BUILD) -R '^(Screens/(Versus)?|Watch)Gallery\.' --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANBUILD) build-fuzz $(WEBBUILD)

# The browser build (tools/web/build.sh) and its tests in headless Chromium.
WEBBUILD ?= build-web
.PHONY: web test-web

web:
	WEB_BUILD=$(CURDIR)/$(WEBBUILD) JOBS=$(JOBS) tools/web/build.sh

test-web: web build
	WEB_BUILD=$(CURDIR)/$(WEBBUILD) BUILD=$(CURDIR)/$(BUILD) tools/web/test.sh
