#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts Lexarium with the data that ships with it.
set -euo pipefail
source "$(dirname "$0")/tools/build-common.sh"

# Without a display the program cannot open its window: say so at once, before minutes of
# installing and building whose output would bury the message.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found (DISPLAY is not set); start it from a desktop session or under xvfb-run." >&2
  exit 1
fi
lex_install_packages
lex_build -DLEX_BUILD_TESTS=OFF -DLEX_BUILD_BENCH=OFF
exec "$LEX_BUILD_DIR/Lexarium"
