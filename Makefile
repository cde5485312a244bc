# The two commands of the README: `make run` and `make test`.
SHELL := /bin/bash
NPROC := $(shell nproc)
# Compiler cache hits across checkouts in other folders (CI clones afresh).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps release asan tsan test run bench fuzz fuzz-build fuzz-replay clean

deps:
	@bash scripts/install-deps.sh
	@bash scripts/fetch-icon-fonts.sh build/icon-fonts

release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_BENCH=ON -DMORV_WERROR=ON
	cmake --build build/release

asan: deps
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORV_SANITIZE=ON -DMORV_WERROR=ON
	cmake --build build/asan

# Only the core library and the tests that run background jobs and parallel loops.
tsan: deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_TSAN=ON -DMORV_WERROR=ON
	cmake --build build/tsan

# Each run with its own home, per-user and temporary folders under the build
# tree (tests/run_hermetic.sh), failing if a test leaves files behind.
test: release asan tsan
	bash tests/run_hermetic.sh build/release --output-on-failure -j$(NPROC)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 bash tests/run_hermetic.sh build/asan --output-on-failure -j$(NPROC)
	TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/jobs/tsan.supp" bash tests/run_hermetic.sh build/tsan --output-on-failure -j$(NPROC)
# The fuzz targets build and replay their seeds (seconds each).
test: fuzz-replay

run: release
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display here. Run the editor with:"; \
	  echo "  xvfb-run -a -s \"-screen 0 1280x800x24\" $(CURDIR)/build/release/morvantine"; \
	  exit 1; \
	fi
	./build/release/morvantine

bench: release
	./build/release/morv_bench

# The libFuzzer targets, built with clang: only they and the core library
# they need. `make test` replays every seed and kept finding once, so a fuzz
# build that breaks fails the tests; `make fuzz` runs each target for
# FUZZ_SECONDS on one core, all at once, on the corpus kept in build/fuzz/.
FUZZ_TARGETS := json_reader_fuzz settings_fuzz image_decoders_fuzz stored_pixels_fuzz psd_reader_fuzz cube_lut_fuzz clipboard_bitmap_fuzz svg_import_fuzz
FUZZ_SECONDS ?= 120
fuzz-build: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz --target $(FUZZ_TARGETS)
	bash fuzz/make_seeds.sh build/fuzz/image_seeds build/fuzz/pixel_seeds
	bash fuzz/make_bitmap_seeds.sh build/fuzz/bitmap_seeds

fuzz-replay: fuzz-build
	bash fuzz/run.sh build/fuzz replay

fuzz: fuzz-build
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
