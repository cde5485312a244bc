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
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display here. Run the editor with:"; \
	  echo "  xvfb-run -a -s \"-screen 0 1280x800x24\" $(CURDIR)/build/release/morvantine"; \
	  exit 1; \
	fi
	./build/release/morvantine

bench: release
	./build/release/morv_bench

# Not part of `make test`: runs the JSON reader fuzz target for FUZZ_SECONDS.
FUZZ_SECONDS ?= 120
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz --target json_reader_fuzz
	mkdir -p build/fuzz/corpus
	./build/fuzz/json_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/json.dict \
	  build/fuzz/corpus fuzz/seeds

clean:
	rm -rf build
