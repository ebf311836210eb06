#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for a bounded time on a copy of its
# seed corpus. A crash, a hang, running out of memory or a leak fails the run; the input that
# caused it is left in build-fuzz/findings/.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DLEX_FUZZ=ON -DLEX_BUILD_TESTS=OFF -DLEX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
targets=(fuzz_langfile fuzz_pairline fuzz_textdb fuzz_inifile fuzz_exerciseentry fuzz_utf8text)
targets+=(fuzz_delimited fuzz_kvtml fuzz_ankipackage fuzz_reviewlog fuzz_answercheck)
cmake --build "$build" -j 2 --target "${targets[@]}"

mkdir -p "$build/findings"
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  [ -d "$root/fuzz/corpus/$t" ] && cp -n "$root/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  echo "== $t: $seconds s"
  if ! "$build/fuzz/$t" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 -artifact_prefix="$build/findings/$t-" -print_final_stats=1 2>"$build/$t.log"; then
    echo "FAILED: $t (see $build/$t.log and $build/findings/)" >&2
    tail -40 "$build/$t.log" >&2
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs" "$build/$t.log" || true
done
rm -rf /dev/shm/lexarium-fuzz-* /tmp/lexarium-fuzz-*
exit $status
