#!/usr/bin/env bash
# Runs two builds of the programs over the same sample files and compares
# their reports and results tables byte for byte: generated files (clean and
# tricky) of COUNT samples per program, under both methods, the bundled
# examples and the fuzz corpus. Prints one line per comparison and the number
# of files that differ; exit status 1 when any differs.
# Usage: bench/compare_builds.sh BIN_DIR_A BIN_DIR_B COUNT [WORK_DIR]
# (make_samples from BIN_DIR_A, or from $MAKE_SAMPLES), e.g. the desktop build against a
# build configured with -DORMIC_SOFT_EXTENDED=ON, or against the page's module
# under Node.js: bench/compare_builds.sh build/bin bench/wasm-bin COUNT.
# Against a build A from before the results table's columns method_key,
# fit_limit, fit_ok and withheld, the tables are compared by
# bench/compare_tables.py (what the older table says, the current one must
# say alike) and B's warning lines on standard error, which A never printed,
# are left out; the reports are still compared byte for byte.
set -euo pipefail
a=$(cd "$1" && pwd)
b=$(cd "$2" && pwd)
count=$3
src=$(cd "$(dirname "$0")/.." && pwd)
work=${4:-$(mktemp -d)}
mkdir -p "$work/a" "$work/b"

differ=0
compared=0
# Whether A writes the older results table.
older_table=false
probe=$work/probe
mkdir -p "$probe"
cp "$src/examples/garnet_peridotite.txt" "$probe/"
"$a/vantor" --batch --csv "$probe/garnet_peridotite.txt" >/dev/null 2>&1 || true
if ! head -1 "$probe/garnet_peridotite_o.csv" | grep -q ',method_key,'; then
  older_table=true
  echo "A writes the results table without method_key, fit_limit, fit_ok and withheld:"
  echo "tables compared by bench/compare_tables.py, B's warning lines left out"
fi
rm -rf "$probe"
compare_run() {  # PROGRAM FILE [--old-method]
  local program=$1 file=$2 method=${3:-}
  local name
  name=$(basename "$file")
  for side in a b; do
    cp "$file" "$work/$side/$name"
    local bin=$a
    [ "$side" = b ] && bin=$b
    # Runs may fail on purpose (input errors): the partial reports count too.
    "$bin/$program" --batch $method --csv "$work/$side/$name" >/dev/null 2>"$work/$side/stderr" || true
  done
  for out in "$work/a/"*_o.txt "$work/a/"*_o.csv; do
    [ -e "$out" ] || continue
    local other="$work/b/$(basename "$out")"
    compared=$((compared + 1))
    if cmp -s "$out" "$other"; then
      echo "same    $program ${method:-new} $(basename "$out") ($(wc -c < "$out") bytes)"
    elif [ "$older_table" = true ] && [ "${out%.csv}" != "$out" ] &&
         python3 "$src/bench/compare_tables.py" "$out" "$other"; then
      echo "alike   $program ${method:-new} $(basename "$out") (older table, $(wc -c < "$out") bytes)"
    else
      differ=$((differ + 1))
      echo "DIFFER  $program ${method:-new} $(basename "$out")"
      cmp "$out" "$other" | head -1 || true
    fi
  done
  # Messages name the file with its folder, which differs between the sides.
  sed "s|$work/a/||g" "$work/a/stderr" > "$work/a/stderr.rel"
  if [ "$older_table" = true ]; then
    sed "s|$work/b/||g" "$work/b/stderr" | { grep -v '^[a-z]*: [^:]*: warning: ' || true; } > "$work/b/stderr.rel"
  else
    sed "s|$work/b/||g" "$work/b/stderr" > "$work/b/stderr.rel"
  fi
  cmp -s "$work/a/stderr.rel" "$work/b/stderr.rel" || { differ=$((differ + 1)); echo "DIFFER  $program stderr"; }
  rm -f "$work/a/"* "$work/b/"*
}

make_samples=${MAKE_SAMPLES:-$a/make_samples}
gen=$work/generated
mkdir -p "$gen"
"$make_samples" garnet "$count" > "$gen/garnet_clean.txt"
"$make_samples" garnet "$count" tricky > "$gen/garnet_tricky.txt"
"$make_samples" spinel "$count" > "$gen/spinel_clean.txt"
"$make_samples" spinel "$count" tricky > "$gen/spinel_tricky.txt"

for method in "" --old-method; do
  for f in "$gen"/garnet_*.txt "$src/examples/garnet_peridotite.txt"; do compare_run vantor "$f" $method; done
  for f in "$gen"/spinel_*.txt "$src/examples/spinel_peridotite.txt"; do compare_run brenmar "$f" $method; done
  for f in "$src"/tests/fuzz/corpus/*.txt; do
    compare_run vantor "$f" $method
    compare_run brenmar "$f" $method
  done
done
# The uncertainties of P and T and the Monte-Carlo check, where both builds
# have them: a seed must give the same bytes.
probe=$work/probe
mkdir -p "$probe"
cp "$src/examples/garnet_peridotite.txt" "$probe/"
if "$a/vantor" --batch --quiet --monte-carlo 1 "$probe/garnet_peridotite.txt" >/dev/null 2>&1 &&
   "$b/vantor" --batch --quiet --monte-carlo 1 "$probe/garnet_peridotite.txt" >/dev/null 2>&1; then
  for options in "--sigma-t 50 --sigma-p 2" "--sigma-t 40 --sigma-p 1.5 --monte-carlo 200 --seed 11" \
                 "--old-method --sigma-t 30 --monte-carlo 100"; do
    for f in "$gen/garnet_clean.txt" "$src/examples/garnet_peridotite.txt"; do
      compare_run vantor "$f" "$options"
    done
    for f in "$gen/spinel_clean.txt" "$src/examples/spinel_peridotite.txt"; do
      compare_run brenmar "$f" "$options"
    done
  done
else
  echo "one build has no --monte-carlo: the uncertainty runs are left out"
fi
rm -rf "$probe"
echo "$compared files compared, $differ differ"
[ "$differ" -eq 0 ]
