#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch DESTDIR and runs the installed program as a user who cannot
# write the install ('nobody', with a home of its own): the first start practises the sample, the
# second finds the user's files again, both kept in the user's XDG folders, and the install is
# left exactly as it was installed.
#
#   install_test.sh BUILD_DIR DRIVER VERSION
# DRIVER: the InstalledRun test program; VERSION: the version the programs must report.
set -euo pipefail

build=$1 driver=$2 version=$3
skip=77

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: running the program as another user needs root (setpriv to 'nobody')"
  exit $skip
fi
id nobody >/dev/null 2>&1 || { echo "skipped: this machine has no user 'nobody'"; exit $skip; }

work=$(mktemp -d /tmp/lexarium-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
root=$work/root home=$work/home
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
install -d -o nobody -g "$(id -g nobody)" "$home"
install -d -m 700 -o nobody -g "$(id -g nobody)" "$work/runtime"

# Every file and folder of the install with its owner, mode and checksum.
listing() {
  (cd "$root" && find . -printf '%M %u %g %p\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
listing >"$work/before"

# The user may not reach into the build folder (a checkout below /root): the driver and the
# leak checker's suppressions of a sanitizer build are handed over in the scratch folder.
install -m 755 "$driver" "$work/installed_run"
sanitizers=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  value=${!name:-}
  if [[ $value =~ suppressions=([^:]+) ]]; then
    install -m 644 "${BASH_REMATCH[1]}" "$work/$name.supp"
    value=${value/${BASH_REMATCH[1]}/$work/$name.supp}
  fi
  [ -n "$value" ] && sanitizers+=("$name=$value")
done

as_user() {
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    env -i HOME="$home" XDG_RUNTIME_DIR="$work/runtime" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    LEX_INSTALLED_BIN="$root/usr/bin" "${sanitizers[@]}" "$@"
}
fail() { echo "FAIL: $*" >&2; exit 1; }

as_user test -w "$root/usr/bin" && fail "the user can write the install; the test would prove nothing"
[ "$(as_user "$root/usr/bin/Lexarium" --version)" = "Lexarium $version" ] || fail "Lexarium --version"
[ "$(as_user "$root/usr/bin/lexarium-tool" --version)" = "lexarium-tool $version" ] || fail "lexarium-tool --version"

as_user "$work/installed_run" --gtest_filter='InstalledRun.FirstStart*' || fail "the first start"
settings=$home/.config/Lexarium/Lexarium.Ini
sample=$home/.local/share/Lexarium/LangFiles/Eng_Ger/english_german.lang
for file in "$settings" "$sample" "$home/.local/share/Lexarium/LangFiles/Eng_Rus/english_russian.lang"; do
  [ -f "$file" ] || fail "missing after the first start: $file"
  [ "$(stat -c %U "$file")" = nobody ] || fail "not the user's own: $file"
done
grep -q 'LangFileName=\\LangFiles\\Eng_Ger\\english_german.lang' "$settings" || fail "settings: $(cat "$settings")"

as_user "$work/installed_run" --gtest_filter='InstalledRun.SecondStart*' || fail "the second start"

listing >"$work/after"
diff -u "$work/before" "$work/after" || fail "the install changed"
echo "installed program ran as nobody; its files are in the user's folders; the install is unchanged"
