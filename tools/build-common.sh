# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by ./run.sh and ./test.sh: installs what the build needs and builds into build/.
# Source it; it defines lex_install_packages and lex_build.

LEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LEX_BUILD_DIR="${LEX_BUILD_DIR:-$LEX_ROOT/build}"

# Every Debian package the program, its tests and its benchmarks need.
LEX_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6multimedia6 qt6-charts-dev libqt6opengl6-dev
  qt6-translations-l10n qt6-image-formats-plugins libqt6svg6
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libicu-dev
  libsqlite3-dev libzstd-dev libzip-dev
  libespeak-ng-dev espeak-ng-data
  fonts-liberation fonts-noto-core fonts-noto-cjk
  xvfb xauth
  pulseaudio pulseaudio-utils alsa-utils
  librsvg2-bin desktop-file-utils appstream lintian dpkg-dev file
)

lex_install_packages() {
  local missing=()
  local p
  for p in "${LEX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || return 1
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

# lex_build [extra cmake arguments...]
lex_build() {
  cmake -S "$LEX_ROOT" -B "$LEX_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${LEX_BUILD_TYPE:-RelWithDebInfo}" "$@" || return 1
  cmake --build "$LEX_BUILD_DIR" -j "${LEX_JOBS:-2}" || return 1
}
