#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs the whole test suite.
#   ./test.sh              the normal build and every test
#   ./test.sh --sanitize   the same suite built with address, leak and undefined-behaviour checks
#   ./test.sh --fuzz [S]   every fuzz target for S seconds each (default 60)
set -euo pipefail
source "$(dirname "$0")/tools/build-common.sh"

mode="${1:-}"
lex_install_packages

case "$mode" in
  "")
    # Tests on explicitly: ./run.sh configures the same folder without them.
    lex_build -DLEX_BUILD_TESTS=ON
    cd "$LEX_BUILD_DIR"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error -j "${LEX_JOBS:-2}"
    ;;
  --sanitize)
    LEX_BUILD_DIR="$LEX_ROOT/build-sanitize" LEX_BUILD_TYPE=Debug \
      lex_build -DLEX_SANITIZE=ON -DLEX_BUILD_TESTS=ON -DLEX_BUILD_BENCH=OFF
    cd "$LEX_ROOT/build-sanitize"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$LEX_ROOT/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error -j "${LEX_JOBS:-2}"
    ;;
  --fuzz)
    "$LEX_ROOT/tools/run-fuzzers.sh" "${2:-60}"
    ;;
  *)
    echo "usage: ./test.sh [--sanitize | --fuzz [seconds]]" >&2
    exit 2
    ;;
esac
