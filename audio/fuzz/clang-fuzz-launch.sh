#!/bin/sh
# Launcher for the compile and link steps of the fuzz targets: runs clang
# (the first argument) with libFuzzer and AddressSanitizer in place of the
# project's compiler (the second), keeping the other arguments but those
# clang does not know.
clang="$1"
shift 2
for arg do
  shift
  case "$arg" in
    -mno-direct-extern-access) ;;
    *) set -- "$@" "$arg" ;;
  esac
done
exec "$clang" -fsanitize=fuzzer,address "$@"
