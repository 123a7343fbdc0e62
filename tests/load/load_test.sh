#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Load test of the batch mode: a generated file of COUNT samples (default
# 1,000,000) runs through each program with flat memory, and two runs of the
# same file give byte-identical reports. The sample file and the reports go
# through named pipes, so the test needs no disk space for them.
# Usage: load_test.sh BIN_DIR [COUNT]
set -euo pipefail
bin=$1
count=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs PROGRAM on N generated samples; prints "maxrss_kb sha256 seconds".
run() {
  local program=$1 kind=$2 n=$3 method=$4
  local in="$work/samples.txt" report="$work/samples_o.txt"
  rm -f "$in" "$report"
  mkfifo "$in" "$report"
  "$bin/make_samples" "$kind" "$n" > "$in" &
  local gen=$!
  sha256sum < "$report" > "$work/sum" &
  local sum=$!
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/rss" "$bin/$program" --batch $method "$in" > /dev/null
  end=$(date +%s.%N)
  wait "$gen" "$sum"
  echo "$(cat "$work/rss") $(cut -d' ' -f1 "$work/sum") $(echo "$end - $start" | bc)"
}

status=0
for spec in "vantor garnet" "brenmar spinel"; do
  set -- $spec
  program=$1 kind=$2
  read -r small_rss _ _ <<< "$(run "$program" "$kind" 1000 "")"
  read -r rss1 sum1 secs1 <<< "$(run "$program" "$kind" "$count" "")"
  read -r rss2 sum2 secs2 <<< "$(run "$program" "$kind" "$count" "")"
  rate=$(echo "$count / $secs1" | bc)
  echo "$program: $count samples in ${secs1}s and ${secs2}s ($rate samples/s);" \
       "peak memory ${small_rss} kB for 1000 samples, ${rss1} kB and ${rss2} kB for $count"
  if [ "$sum1" != "$sum2" ]; then
    echo "$program: two runs of the same file gave different reports" >&2
    status=1
  fi
  # Flat memory: a million samples may not need more than 1 MB over a thousand.
  if [ "$rss1" -gt $((small_rss + 1024)) ] || [ "$rss2" -gt $((small_rss + 1024)) ]; then
    echo "$program: peak memory grows with the number of samples" >&2
    status=1
  fi
done
exit $status
