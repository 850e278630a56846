#!/usr/bin/env bash
# Configures and builds one kind of build folder:
#   plain  build/       RelWithDebInfo, with the benchmarks
#   asan   build-asan/  Debug under AddressSanitizer + UBSan
#   tsan   build-tsan/  under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
case "${1:?usage: build.sh plain|asan|tsan}" in
  plain) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DBW_SANITIZE=address -DBW_BENCH=OFF) ;;
  tsan) dir=build-tsan; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBW_SANITIZE=thread -DBW_BENCH=OFF) ;;
  *) echo "build.sh: unknown kind \"$1\"" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
