#!/usr/bin/env bash
# Builds QuillStreak with its tests (installing what is missing) and runs the whole suite:
# host tests, window and end-to-end tests on private Xvfb displays, the page's unit and browser
# tests, and short fuzzing runs. The last line is ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
jobs=$(nproc)
# The fuzz targets need clang and an instrumented tree of their own; the suite runs them briefly.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQS_BUILD_FUZZ=ON -DQS_BUILD_TESTS=ON -DQS_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_request fuzz_hex_color fuzz_file_scope fuzz_router_files fuzz_glob
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=ON -DQS_BUILD_BENCH=ON \
  -DQS_FUZZ_BUILD_DIR="$PWD/build-fuzz" >/dev/null
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$(( jobs < 4 ? jobs : 4 ))"
