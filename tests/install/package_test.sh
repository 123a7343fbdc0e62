#!/usr/bin/env bash
# Builds the .deb, extracts it with dpkg -x into a temporary folder and runs
# the installed programs from there in batch mode on the installed examples;
# their reports must equal the golden reports.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
echo "package: $(basename "$deb")"

deps=$(dpkg-deb -f "$deb" Depends)
echo "depends: $deps"
for need in libqt6widgets6 fonts-freefont-ttf libc6 libzip libpugixml; do
  if ! grep -q "$need" <<< "$deps"; then
    echo "the package does not depend on $need" >&2
    exit 1
  fi
done

dpkg -x "$deb" "$work/root"
root=$work/root
for f in usr/bin/vantor usr/bin/brenmar \
         usr/share/applications/vantor.desktop usr/share/applications/brenmar.desktop \
         usr/share/icons/hicolor/scalable/apps/vantor.svg usr/share/icons/hicolor/scalable/apps/brenmar.svg \
         usr/share/doc/ormic/README.md \
         usr/share/doc/ormic/examples/garnet_peridotite.txt usr/share/doc/ormic/examples/spinel_peridotite.txt \
         usr/share/doc/ormic/examples/garnet_peridotite.xlsx usr/share/doc/ormic/examples/spinel_peridotite.xlsx \
         usr/share/doc/ormic/examples/garnet_peridotite.ods usr/share/doc/ormic/examples/spinel_peridotite.ods \
         usr/share/doc/ormic/examples/garnet_peridotite.csv usr/share/doc/ormic/examples/spinel_peridotite.csv; do
  [ -e "$root/$f" ] || { echo "missing from the package: /$f" >&2; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root"/usr/share/applications/*.desktop
fi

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
"$root/usr/bin/vantor" --version
echo "installed programs reproduce the golden reports"
