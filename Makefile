# Pillfall: the two commands of the README.
#   make play   installs what is missing, builds, and opens the game
#   make test   installs what is missing, builds both flavours, runs every test
#
# Other targets: build, test-fast (the normal flavour only), test-sanitize,
# test-fuzz (each fuzz target for FUZZ_SECONDS, default 20), bench, clean.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
BUILD     ?= build
SANBUILD  ?= build-sanitize
PLAYARGS  ?=

.PHONY: all deps build build-sanitize play test test-fast test-sanitize test-fuzz bench clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(SANBUILD)/CMakeCache.txt:
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DPF_SANITIZE=ON -DPF_BUILD_BENCH=OFF

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: deps $(SANBUILD)/CMakeCache.txt
	cmake --build $(SANBUILD) -j $(JOBS)

play: build
	$(BUILD)/app/pillfall $(PLAYARGS)

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: build-sanitize
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --test-dir $(SANBUILD) --output-on-failure -j $(JOBS)

test-fuzz: deps
	FUZZ_SECONDS=$${FUZZ_SECONDS:-20} JOBS=$(JOBS) tools/run-fuzz.sh

test: test-fast test-sanitize test-fuzz

bench: build
	tools/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANBUILD) build-fuzz
