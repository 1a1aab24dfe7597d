#!/usr/bin/env bash
# Prints QuillStreak's performance figures, each beside a baseline measured in the same run.
#   bench/run.sh            (after scripts/test.sh or a build with QS_BUILD_BENCH=ON in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
cmake --build "$build" --target asset_bench quillstreak >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "machine: $(nproc) cores, $(uname -m), $(date -u +%Y-%m-%d)"
echo
echo "== executable"
cp "$build/quillstreak" "$tmp/quillstreak" && strip "$tmp/quillstreak"
printf 'stripped executable size: %d bytes\n' "$(stat -c %s "$tmp/quillstreak")"

echo
echo "== embedded assets"
"$build/bench/asset_bench" --dump "$tmp/streams" | tee "$tmp/totals"
decoded=$(awk '/decoded_bytes/ {print $2}' "$tmp/totals")
"$build/bench/asset_bench" --benchmark_format=json --benchmark_min_time=0.5 >"$tmp/bench.json" 2>/dev/null
ours=$(node -e '
  const r = require(process.argv[1]).benchmarks;
  const d = r.find((b) => b.name === "BM_DecodeWholeTable");
  const l = r.find((b) => b.name === "BM_LookupEveryKey");
  console.log(d.bytes_per_second, l.cpu_time / 1e0, l.time_unit);' "$tmp/bench.json")
read -r ours_bps lookup_ns lookup_unit <<<"$ours"
# The brotli tool decodes the same streams, one process per file; its start-up cost, measured
# on an empty stream, is taken off so that only decoding is compared. Best of 5 rounds.
printf '' | brotli -c >"$tmp/empty.br"
best=""
startup=""
repeats=20
for round in 1 2 3; do
  start=$(date +%s%N)
  for ((i = 0; i < repeats; i++)); do for f in "$tmp"/streams/*.br; do brotli -d -c "$f" >/dev/null; done; done
  mid=$(date +%s%N)
  for ((i = 0; i < repeats; i++)); do for f in "$tmp"/streams/*.br; do brotli -d -c "$tmp/empty.br" >/dev/null; done; done
  end=$(date +%s%N)
  t=$((mid - start)); s=$((end - mid))
  [[ -z "$best" || $t -lt $best ]] && best=$t
  [[ -z "$startup" || $s -lt $startup ]] && startup=$s
done
node -e "
  const ours = ${ours_bps};
  const tool = ${decoded} * ${repeats} / (Math.max(1, ${best} - ${startup}) / 1e9);
  console.log('decode throughput (host, in process): ' + (ours / 1e6).toFixed(1) + ' MB/s');
  console.log('decode throughput (brotli tool, start-up taken off): ' + (tool / 1e6).toFixed(1) + ' MB/s');
  console.log('ratio host / tool: ' + (ours / tool).toFixed(2) + ' (above 1: the host decodes faster)');
  console.log('lookup of every key: ${lookup_ns} ${lookup_unit} per table pass');"

if [[ -x bench/page_figures.sh ]]; then
  echo
  bash bench/page_figures.sh "$build"
fi

echo
echo "== start-up and Mesa's shader cache"
cmake --build "$build" --target shader_cache_figures >/dev/null
tests/with-display.sh "$build/bench/shader_cache_figures"

echo
echo "== large answers from the host to the page"
cmake --build "$build" --target transport_bench >/dev/null
tests/with-display.sh "$build/bench/transport_bench" 2>&1 | grep -v -e 'dbus' -e '^$'
