#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window against the batch mode on generated garnet sample files, under
# Xvfb with real clicks (xdotool):
#   batch:  wall time and peak memory of `vantor --batch --quiet FILE`;
#   window: from Return in the open dialog (after a click on Run) until the
#           caption names the report, and the window's peak memory (VmHWM);
#   cancel: a click on the progress dialog's Cancel during a run, until the
#           error box of the cancelled run is shown (the run has stopped);
#   plot:   a click on Plot after the run until the plot window is shown.
# Usage: bench/window_vs_batch.sh [BIN_DIR] [SAMPLES...]
# (defaults: build/bin, 200000 1000000). Needs Xvfb and xdotool
# (scripts/deps.sh installs them).
set -euo pipefail

bin=$(cd "${1:-build/bin}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(200000 1000000)

work=$(mktemp -d)
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
sleep 1

now() { date +%s.%N; }
# Waits until a window of that exact name is (or, with "gone", is no longer)
# mapped; prints its id. Polls every $poll seconds: each poll starts a
# process, so the long waits poll slowly to leave the run its processor.
poll=0.02
wait_window() {
  local name=$1 mode=${2:-shown}
  for _ in $(seq 1 100000); do
    local id
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -1 || true)
    if [ "$mode" = shown ] && [ -n "$id" ]; then echo "$id"; return 0; fi
    if [ "$mode" = gone ] && [ -z "$id" ]; then return 0; fi
    sleep "$poll"
  done
  echo "timed out waiting for '$name' ($mode)" >&2
  return 1
}

# Starts the window, clicks Run, types the file's path into the open dialog;
# leaves the pid in $pid and the time Return was pressed in $started.
start_run() {
  local file=$1
  "$bin/vantor" >/dev/null 2>&1 &
  pid=$!
  local wid
  wid=$(wait_window "garnet fO2")
  sleep 0.5
  xdotool mousemove --window "$wid" 45 20 click 1   # Run (8, 8, 75, 25)
  sleep 1.5                                        # the open dialog
  xdotool type --delay 2 "$file"
  started=$(now)
  xdotool key Return
  window_id=$wid
}

stop_window() {
  xdotool key --window "$window_id" ctrl+q 2>/dev/null || true
  sleep 0.5
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

printf '%-9s %9s %9s %9s %7s %10s %10s %9s %8s\n' samples batch_s window_s ratio \
  batch_MB window_MB cancel_s plot_s
for n in "${sizes[@]}"; do
  file="$work/g$n.txt"
  "$bin/make_samples" garnet "$n" >"$file"
  cat "$file" >/dev/null

  # Batch.
  /usr/bin/time -f "%e %M" -o "$work/time" "$bin/vantor" --batch --quiet "$file" >/dev/null
  read -r batch_s batch_kb <"$work/time"

  # Window: the whole run, then the plot.
  start_run "$file"
  poll=0.1
  wait_window "Ormic 2 - g${n}_o.txt" >/dev/null
  ended=$(now)
  poll=0.02
  window_kb=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  window_s=$(echo "$ended - $started" | bc -l)
  plot_started=$(now)
  xdotool mousemove --window "$window_id" 752 20 click 1   # Plot (715, 8, 75, 25)
  wait_window "vantor ΔFMQ plot - g${n}_o.txt" >/dev/null
  plot_s=$(echo "$(now) - $plot_started" | bc -l)
  stop_window

  # Cancel: click Cancel once the progress dialog shows.
  start_run "$file"
  dialog=$(wait_window "Run - g$n.txt")
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  clicked=$(now)
  xdotool mousemove --window "$dialog" $((WIDTH - 50)) $((HEIGHT - 24)) click 1
  # The run has stopped when its error box ("cancelled") is up beside the
  # main window.
  until [ "$(xdotool search --onlyvisible --name '^garnet fO2$' 2>/dev/null | wc -l)" -ge 2 ]; do
    sleep 0.01
  done
  cancel_s=$(echo "$(now) - $clicked" | bc -l)
  stop_window

  printf '%-9s %9.2f %9.2f %9.2f %7.1f %10.1f %10.3f %9.2f\n' "$n" "$batch_s" "$window_s" \
    "$(echo "$window_s / $batch_s" | bc -l)" "$(echo "$batch_kb / 1024" | bc -l)" \
    "$(echo "$window_kb / 1024" | bc -l)" "$cancel_s" "$plot_s"
  rm -f "$file" "$work/g${n}_o.txt"
done
