#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb, extracts it with dpkg -x into a temporary folder and checks
# the Python module it installs: where it lies, what the package declares for
# it, that Debian's python3 imports it from the extracted tree (also without
# pandas), and that it computes the golden reports of the installed examples.
# Usage: python_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
echo "package: $(basename "$deb")"

deps=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "depends: $deps"
echo "recommends: $recommends"
version=$($python -c 'import sys; print("%d.%d" % sys.version_info[:2])')
next=$($python -c 'import sys; print("%d.%d" % (sys.version_info[0], sys.version_info[1] + 1))')
for need in "python3 (>= $version)" "python3 (<< $next)"; do
  grep -qF "$need" <<< "$deps" || { echo "the package does not depend on $need" >&2; exit 1; }
done
grep -qw python3-pandas <<< "$recommends" || { echo "the package does not recommend python3-pandas" >&2; exit 1; }

dpkg -x "$deb" "$work/root"
site=$work/root/usr/lib/python3/dist-packages
suffix=$($python -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
for f in "ormic$suffix" ormic.pyi; do
  [ -f "$site/$f" ] || { echo "missing from the package: /usr/lib/python3/dist-packages/$f" >&2; exit 1; }
done
examples=$work/root/usr/share/doc/ormic/examples
[ -f "$examples/plot_delta_fmq.py" ] || { echo "missing from the package: the Python example" >&2; exit 1; }

cd "$work"
# Importing needs nothing but the interpreter.
PYTHONPATH=$site $python -c "
import sys
sys.modules['pandas'] = None
import ormic
assert ormic.__file__.startswith('$site/'), ormic.__file__
print('imported without pandas:', ormic.__file__)
"
# The installed module reproduces the golden reports from the installed examples.
PYTHONPATH=$site $python - "$examples" "$source/tests/golden" <<'PY'
import sys
import ormic
examples, golden = sys.argv[1:]
for program, example, method, report in [
        ("vantor", "garnet_peridotite", "2016", "garnet_peridotite_2016.txt"),
        ("vantor", "garnet_peridotite", "1995", "garnet_peridotite_1995.txt"),
        ("brenmar", "spinel_peridotite", "2016", "spinel_peridotite_2016.txt"),
        ("brenmar", "spinel_peridotite", "1990", "spinel_peridotite_1990.txt")]:
    analyses = ormic.read_samples(f"{examples}/{example}.txt", program=program)
    text = ormic.report(analyses, program=program, method=method)
    with open(f"{golden}/{report}", "rb") as f:
        assert text.encode() == f.read(), report
print("installed module reproduces the golden reports")
PY
