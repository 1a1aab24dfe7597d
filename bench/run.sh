#!/usr/bin/env bash
# Prints QuillStreak's performance figures, each beside a baseline measured in the same run, in
# alternating rounds (ours, baseline, ours, baseline ...) with the median and the spread of each.
#   bench/run.sh [page_figures flags: --pairs N, --only start,save,deep,typing,write,idle,kamikaze,memory,
#                 --kamikaze-minutes M, --memory-minutes M (45 by default), --memory-penalty STYLE,
#                 --memory-sound STYLE, --product EXECUTABLE (another build's product, for before and after)]
# (after scripts/test.sh, or a build with QS_BUILD_TESTS=ON and QS_BUILD_BENCH=ON in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
pairs=5
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do [[ "${args[i]}" == --pairs ]] && pairs=${args[i + 1]}; done
cmake --build "$build" --target asset_bench quillstreak >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "machine: $(nproc) cores, $(uname -m), $(date -u +%Y-%m-%d), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== executable"
cp "$build/quillstreak" "$tmp/quillstreak" && strip "$tmp/quillstreak"
printf 'stripped executable size: %d bytes\n' "$(stat -c %s "$tmp/quillstreak")"

echo
echo "== embedded assets"
"$build/bench/asset_bench" --dump "$tmp/streams" | tee "$tmp/totals"
decoded=$(awk '/decoded_bytes/ {print $2}' "$tmp/totals")
printf '' | brotli -c >"$tmp/empty.br"
# Each round: the host's decoding and lookups in process (Google Benchmark), then the brotli tool
# on the same streams, one process per file, with its start-up (timed on an empty stream) taken off.
repeats=10
for ((round = 0; round < pairs; round++)); do
  "$build/bench/asset_bench" --benchmark_format=json --benchmark_min_time=0.3 \
    --benchmark_filter='BM_DecodeWholeTable|LookupEveryKey' >"$tmp/host-$round.json" 2>/dev/null
  start=$(date +%s%N)
  for ((i = 0; i < repeats; i++)); do for f in "$tmp"/streams/*.br; do brotli -d -c "$f" >/dev/null; done; done
  mid=$(date +%s%N)
  for ((i = 0; i < repeats; i++)); do for f in "$tmp"/streams/*.br; do brotli -d -c "$tmp/empty.br" >/dev/null; done; done
  end=$(date +%s%N)
  echo "$(((mid - start) - (end - mid)))" >"$tmp/tool-$round.ns"
done
node bench/asset_figures.mjs "$tmp" "$pairs" "$decoded" "$repeats"

if [[ -x bench/page_figures.sh ]]; then
  echo
  bash bench/page_figures.sh "$build" "$@"
fi

echo
echo "== start-up and Mesa's shader cache"
cmake --build "$build" --target shader_cache_figures >/dev/null
tests/with-display.sh "$build/bench/shader_cache_figures"

echo
echo "== large answers from the host to the page"
cmake --build "$build" --target transport_bench >/dev/null
tests/with-display.sh "$build/bench/transport_bench" 2>&1 | grep -v -e 'dbus' -e '^$'
