#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
source "$(dirname "$0")/tools/build-common.sh"

lex_install_packages
lex_build
cd "$LEX_BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${LEX_JOBS:-2}"
