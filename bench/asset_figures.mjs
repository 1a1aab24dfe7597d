// Summarises run.sh's alternating asset rounds: the host's decoding beside the brotli tool's,
// and the host's lookup beside a standard hash map, each as median (lowest-highest).
//   node asset_figures.mjs <folder> <rounds> <decoded bytes per table pass> <tool repeats>
import { readFileSync } from 'node:fs';

const [folder, rounds, decoded, repeats] = process.argv.slice(2);
const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const mid = Math.floor(v.length / 2);
  return v.length % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
};
const show = (values, unit, digits) =>
  `${median(values).toFixed(digits)} ${unit} (${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)})`;
const line = (figure, ours, baseline, base, unit, digits, higherIsBetter) =>
  console.log(`${figure}: ${show(ours, unit, digits)} | ${baseline}: ${show(base, unit, digits)} | ratio ` +
    `${(median(ours) / median(base)).toFixed(2)}${higherIsBetter ? ' (above 1: the host is faster)' : ''} | ${ours.length} rounds each`);

const host = [], tool = [], lookup = [], map = [];
for (let round = 0; round < Number(rounds); round++) {
  const results = JSON.parse(readFileSync(`${folder}/host-${round}.json`, 'utf8')).benchmarks;
  const named = (name) => results.find((b) => b.name === name);
  host.push(named('BM_DecodeWholeTable').bytes_per_second / 1e6);
  lookup.push(named('BM_LookupEveryKey').cpu_time);
  map.push(named('BM_MapLookupEveryKey').cpu_time);
  const ns = Number(readFileSync(`${folder}/tool-${round}.ns`, 'utf8'));
  tool.push((Number(decoded) * Number(repeats)) / (Math.max(1, ns) / 1e9) / 1e6);
}
line('decode throughput, host in process', host, 'brotli tool, start-up taken off', tool, 'MB/s', 1, true);
line('lookup of every key, host perfect hash', lookup, 'standard hash map', map, 'ns per table pass', 1, false);
