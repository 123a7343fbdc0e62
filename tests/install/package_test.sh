#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb and checks it the way Debian would: lintian finds no error
# and no warning; the manual pages render without a warning and document
# every option of --help; the desktop entries and the AppStream files
# validate; the package's version is the programs' --version and the version
# of the changelog, the manual pages, the AppStream release and CITATION.cff. Then extracts
# it with dpkg -x into a temporary folder and runs the installed programs from
# there in batch mode on the installed examples; their reports must equal the
# golden reports.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$*" >&2
  exit 1
}

for tool in dpkg-deb dpkg-parsechangelog lintian desktop-file-validate appstreamcli \
            groff mandoc file gzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
echo "package: $(basename "$deb")"

deps=$(dpkg-deb -f "$deb" Depends)
echo "depends: $deps"
for need in libqt6widgets6 fonts-freefont-ttf libc6 libzip libpugixml; do
  grep -q "$need" <<< "$deps" || fail "the package does not depend on $need"
done

# Lintian: errors and warnings fail the test; info and pedantic tags are shown.
lintian_args=(--fail-on error,warning --display-info --pedantic --tag-display-limit 0)
[ "$(id -u)" -eq 0 ] && lintian_args+=(--allow-root)
echo "lintian:"
lintian "${lintian_args[@]}" "$deb" || fail "lintian finds errors or warnings in $(basename "$deb")"

dpkg -x "$deb" "$work/root"
root=$work/root
doc=$root/usr/share/doc/ormic
for f in usr/bin/vantor usr/bin/brenmar \
         usr/share/applications/vantor.desktop usr/share/applications/brenmar.desktop \
         usr/share/icons/hicolor/scalable/apps/vantor.svg usr/share/icons/hicolor/scalable/apps/brenmar.svg \
         usr/share/metainfo/io.github.ormic.vantor.metainfo.xml \
         usr/share/metainfo/io.github.ormic.brenmar.metainfo.xml \
         usr/share/man/man1/vantor.1.gz usr/share/man/man1/brenmar.1.gz \
         usr/share/doc/ormic/copyright usr/share/doc/ormic/changelog.gz \
         usr/share/doc/ormic/README.md usr/share/doc/ormic/methods.md usr/share/doc/ormic/CITATION.cff \
         usr/share/doc/ormic/examples/garnet_peridotite.txt usr/share/doc/ormic/examples/spinel_peridotite.txt \
         usr/share/doc/ormic/examples/garnet_peridotite.xlsx usr/share/doc/ormic/examples/spinel_peridotite.xlsx \
         usr/share/doc/ormic/examples/garnet_peridotite.ods usr/share/doc/ormic/examples/spinel_peridotite.ods \
         usr/share/doc/ormic/examples/garnet_peridotite.csv usr/share/doc/ormic/examples/spinel_peridotite.csv; do
  [ -e "$root/$f" ] || fail "missing from the package: /$f"
done

# The license: a machine-readable copyright file naming the GPL 3 or later.
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$doc/copyright" || fail "the copyright file does not name GPL-3+"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$source/LICENSE" && grep -q 'Version 3, 29 June 2007' "$source/LICENSE" \
  || fail "LICENSE is not the GPL 3"

# Stripped programs.
for program in vantor brenmar; do
  kind=$(file -b "$root/usr/bin/$program")
  grep -q 'ELF' <<< "$kind" && grep -q ', stripped' <<< "$kind" \
    || fail "/usr/bin/$program is not a stripped ELF program: $kind"
done

# One version everywhere: the package, --version, the changelog, the manual
# pages, the AppStream release and the citation.
version=$(dpkg-deb -f "$deb" Version)
echo "version: $version"
for program in vantor brenmar; do
  shown=$("$root/usr/bin/$program" --version)
  [ "$shown" = "$program $version" ] \
    || fail "$program --version says '$shown', the package's Version is $version"
done
zcat "$doc/changelog.gz" > "$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$logged" = "$version" ] || fail "the changelog's last entry is $logged, the package is $version"
cited=$(sed -n 's/^version: *//p' "$doc/CITATION.cff")
[ "$cited" = "$version" ] || fail "CITATION.cff gives version $cited, the package is $version"

# Manual pages: render without a single warning, have the usual sections, and
# document every option --help names.
for program in vantor brenmar; do
  page=$work/$program.1
  zcat "$root/usr/share/man/man1/$program.1.gz" > "$page"
  out=$(groff -w all -man -Tutf8 -z "$page" 2>&1)
  [ -z "$out" ] || fail "groff warns about $program.1: $out"
  out=$(mandoc -T lint "$page" 2>&1) || true
  [ -z "$out" ] || fail "mandoc warns about $program.1: $out"
  grep -q "^\.TH ${program^^} 1 \"[0-9-]*\" \"ormic $version\"" "$page" \
    || fail "$program.1: the header does not carry version $version"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS '"SAMPLE FILES"' TABLES FILES '"EXIT STATUS"' EXAMPLES; do
    grep -qx "\.SH $section" "$page" || fail "$program.1 has no section $section"
  done
  options=$("$root/usr/bin/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "$program --help names no option"
  for option in $options; do
    grep -qF -- "${option//-/\\-}" "$page" || fail "$program.1 does not document $option"
  done
  rendered=$(MANWIDTH=80 groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
  grep -q "$program --batch" <<< "$rendered" || fail "$program.1 shows no batch example"
done

# Desktop entries and AppStream files: not even a hint.
out=$(desktop-file-validate "$root"/usr/share/applications/*.desktop 2>&1) \
  || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
for program in vantor brenmar; do
  metainfo=$root/usr/share/metainfo/io.github.ormic.$program.metainfo.xml
  appstreamcli validate --no-net --pedantic "$metainfo" \
    || fail "appstreamcli rejects io.github.ormic.$program.metainfo.xml"
  out=$(appstreamcli validate --no-net --pedantic --format yaml "$metainfo" 2>&1)
  if grep -q 'tag:' <<< "$out"; then fail "appstreamcli finds issues: $out"; fi
  grep -q "<release version=\"$version\"" "$metainfo" \
    || fail "io.github.ormic.$program.metainfo.xml has no release $version"
  grep -q "<launchable type=\"desktop-id\">$program.desktop</launchable>" "$metainfo" \
    || fail "io.github.ormic.$program.metainfo.xml does not launch $program.desktop"
done
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"

# Run the installed programs on copies of the installed examples.
mkdir "$work/run"
cp "$root"/usr/share/doc/ormic/examples/* "$work/run/"
cd "$work/run"
check() {
  local program=$1 example=$2 flag=$3 golden=$4 ext
  for ext in txt xlsx ods csv; do
    "$root/usr/bin/$program" --batch $flag "$example.$ext" > /dev/null
    cmp "${example}_o.txt" "$source/tests/golden/$golden"
  done
}
check vantor garnet_peridotite "" garnet_peridotite_2016.txt
check vantor garnet_peridotite --old-method garnet_peridotite_1995.txt
check brenmar spinel_peridotite "" spinel_peridotite_2016.txt
check brenmar spinel_peridotite --old-method spinel_peridotite_1990.txt
echo "installed programs reproduce the golden reports"
