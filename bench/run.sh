#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in a Release build, runs them with repetitions (the repetitions of all
# benchmarks of a program interleaved in random order, so that a measure and its floor share the
# machine's moods) and prints the table of ratios. With --readme the table also replaces the one
# in bench/README.md, between its two marker lines.
#
#   bench/run.sh [--repetitions N] [--readme]
#
# The build folder is build-rel/ (LEX_BENCH_BUILD_DIR to change it); the results of each program
# stay in its bench/results/ as Google Benchmark's JSON, their console output beside them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LEX_BENCH_BUILD_DIR:-$root/build-rel}"
repetitions=9
readme=0
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) repetitions="$2"; shift 2 ;;
    --readme) readme=1; shift ;;
    *) echo "usage: bench/run.sh [--repetitions N] [--readme]" >&2; exit 2 ;;
  esac
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEX_BUILD_TESTS=OFF -DLEX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${LEX_JOBS:-2}" \
  --target langfile_bench day_bench progress_bench compose_bench tool_bench anki_bench editor_bench bench_report >/dev/null

results="$build/bench/results"
rm -rf "$results"
mkdir -p "$results"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
# run PROGRAM FILTER NAME: the benchmarks of the program that the table needs, their results
# under the name.
run() {
  echo "running $1 $2 ($repetitions repetitions)" >&2
  "$build/bench/$1" --benchmark_filter="$2" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/$3.json" --benchmark_out_format=json >"$results/$3.log" 2>&1
}
run langfile_bench 'LangFile_(load|save)(Floor)?/' langfile
run day_bench 'BM_ReplayLog' replay
run compose_bench 'BM_LoadSave|BM_ComposeNew' compose
run tool_bench '.' tool
run anki_bench '.' anki
run editor_bench '.' editor
# Each size in a process of its own: a small file measured beside a large one would meet the
# heap as the large one left it, which no program loading one file meets.
for size in 10000 1000000; do
  run langfile_bench "LangFile_(load|save)Scaled/$size\$" "langfile-$size"
  run day_bench "BM_ReplayScaled/$size\$" "replay-$size"
  run progress_bench "BM_ProgressComputeScaled/$size\$" "progress-$size"
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

table="$results/table.md"
"$build/bench/bench_report" --date "$(date -u +%Y-%m-%d)" --cores "$(nproc)" --repetitions "$repetitions" \
  --load-before "$load_before" --load-after "$load_after" "$results"/*.json >"$table"
cat "$table"
if [ "$readme" -eq 1 ]; then
  readme_file="$root/bench/README.md"
  awk -v table="$table" '
    /^<!-- table of bench\/run.sh: begin -->$/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /^<!-- table of bench\/run.sh: end -->$/ { skip = 0 }
    !skip' "$readme_file" >"$readme_file.new"
  mv "$readme_file.new" "$readme_file"
fi
