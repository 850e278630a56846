# The two set-up commands of the README:
#   make run     installs what is missing, builds, and starts the station
#   make check   installs what is missing, builds, and runs every test, once
#                as built and once under AddressSanitizer and UBSan
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps build run check test test-asan bench clean

deps:
	./scripts/deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	./build/app/tarnhollow $(if $(ARGS),$(ARGS),--headless)

test: build
	./scripts/run-tests.sh build

test-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBW_SANITIZE=ON -DBW_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	./scripts/run-tests.sh build-asan

check: test test-asan

bench: build
	./scripts/run-bench.sh build

clean:
	rm -rf build build-asan
