# The two commands of the README: `make run` and `make test`.
SHELL := /bin/bash
NPROC := $(shell nproc)
# Compiler cache hits across checkouts in other folders (CI clones afresh).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps release asan test run bench fuzz clean

deps:
	@bash scripts/install-deps.sh
	@bash scripts/fetch-icon-fonts.sh build/icon-fonts

release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_BENCH=ON
	cmake --build build/release

asan: deps
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORV_SANITIZE=ON
	cmake --build build/asan

test: release asan
	cd build/release && ctest --output-on-failure -j$(NPROC)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(NPROC)

run: release
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display here. Run the editor with:"; \
	  echo "  xvfb-run -a -s \"-screen 0 1280x800x24\" $(CURDIR)/build/release/morvantine"; \
	  exit 1; \
	fi
	./build/release/morvantine

bench: release
	./build/release/morv_bench

# Not part of `make test`: builds the libFuzzer targets with clang and runs
# each for FUZZ_SECONDS on its seeds and the corpus kept in build/fuzz/.
FUZZ_SECONDS ?= 120
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz --target json_reader_fuzz image_decoders_fuzz clipboard_bitmap_fuzz
	bash fuzz/make_seeds.sh build/fuzz/image_seeds
	bash fuzz/make_bitmap_seeds.sh build/fuzz/bitmap_seeds
	mkdir -p build/fuzz/json_corpus build/fuzz/image_corpus build/fuzz/bitmap_corpus build/fuzz/crashes
	./build/fuzz/json_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/json.dict \
	  -artifact_prefix=build/fuzz/crashes/ build/fuzz/json_corpus fuzz/seeds
	./build/fuzz/image_decoders_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=4096 \
	  -artifact_prefix=build/fuzz/crashes/ build/fuzz/image_corpus build/fuzz/image_seeds
	./build/fuzz/clipboard_bitmap_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=4096 \
	  -artifact_prefix=build/fuzz/crashes/ build/fuzz/bitmap_corpus build/fuzz/bitmap_seeds

clean:
	rm -rf build
