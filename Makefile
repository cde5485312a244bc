# The two commands of the README: `make run` and `make test`.
SHELL := /bin/bash
NPROC := $(shell nproc)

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
	@if [ -x build/release/morvantine ]; then \
	  ./build/release/morvantine; \
	else \
	  echo "The editor is not built yet: only the core library and its tests exist."; exit 1; \
	fi

bench: release
	./build/release/morv_bench

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS on the
# seeds and the corpus kept in build/fuzz/corpus.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz
	bash fuzz/make_seeds.sh build/fuzz/seeds
	mkdir -p build/fuzz/corpus build/fuzz/crashes
	./build/fuzz/image_decoders -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=4096 \
	  -artifact_prefix=build/fuzz/crashes/ build/fuzz/corpus build/fuzz/seeds

clean:
	rm -rf build
