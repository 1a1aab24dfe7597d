#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a while.
#   scripts/fuzz.sh [seconds per target, default 300]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
bash scripts/setup.sh --test
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQS_BUILD_FUZZ=ON -DQS_BUILD_TESTS=ON -DQS_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_request fuzz_hex_color fuzz_file_scope fuzz_router_files fuzz_glob
for target in fuzz/fuzz_request fuzz/fuzz_hex_color fuzz/fuzz_file_scope fuzz/fuzz_router_files access/fuzz_glob; do
  corpus=build-fuzz/corpus/$(basename "$target")
  mkdir -p "$corpus"
  extra=()
  # Every input of this one works on the disk: long inputs at once rather than grown slowly.
  [ "$(basename "$target")" = fuzz_router_files ] && extra=(-len_control=0)
  "build-fuzz/tests/$target" -max_total_time="$seconds" -max_len=1024 "${extra[@]}" -print_final_stats=1 "$corpus"
done
