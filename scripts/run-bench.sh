#!/usr/bin/env bash
# Runs every benchmark of a build folder on one core.
set -euo pipefail
build=${1:?usage: run-bench.sh BUILD_DIR}
for b in "$build"/bench/*Bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  taskset -c 0 "$b" --benchmark_min_time=0.2
done
