#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs the build as a Debian package in a scratch folder and checks what the package says about
# itself: the licence in a machine-readable copyright file, no address or home page that nobody
# gave, and the large CJK fonts only recommended.
#
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1 source=$2
work=$(mktemp -d /tmp/lexarium-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/lexarium_*.deb)
failed=0
fail() { echo "FAIL: $*"; failed=1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ -z "$(field Homepage)" ] || fail "a home page is named: $(field Homepage)"
case "$(field Maintainer)" in
  *example*|*noreply*) fail "an invented maintainer address: $(field Maintainer)" ;;
esac
case ", $(field Depends)," in *" fonts-noto-cjk,"*) fail "fonts-noto-cjk is a dependency" ;; esac
case ", $(field Recommends)," in *" fonts-noto-cjk,"*) ;; *) fail "fonts-noto-cjk is not recommended" ;; esac

copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/lexarium/copyright)
[ "$(head -n1 <<<"$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable form"
grep -qx "License: GPL-3.0-or-later" <<<"$copyright" || fail "the copyright file names no GPL-3.0-or-later"
grep -q "No licence" <<<"$copyright" && fail "the copyright file still grants no licence"
cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL, version 3"

metainfo=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/metainfo/org.lexarium.Lexarium.metainfo.xml)
grep -q "<project_license>GPL-3.0-or-later</project_license>" <<<"$metainfo" || fail "the AppStream data names no licence"
grep -q "example" <<<"$metainfo" && fail "the AppStream data names an invented address"

exit $failed
