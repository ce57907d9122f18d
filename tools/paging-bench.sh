#!/usr/bin/env bash
# By hand, not part of CI: does the next photo come from the prefetch when a
# photographer pages through 24-megapixel photos? Makes (once, cached in
# build/bench-photos) twenty 6000x4000 JPEGs, and for each rhythm (1 and 2
# photos a second) opens qe.exe on the first under Wine and Xvfb, waits for the
# photo on screen, posts Right through the folder with a small probe
# (tools/paging_probe.cpp, cross-built here) and prints from qe's timing log
# qe-log.csv: pages that were prefetched (hits) or not (misses), pages never
# shown before the next key, key-to-present times on hits (p50, p95), frames
# drawn while paging, qe's peak working set, and the start-up split (listed,
# first decode finished, first photo on screen, Direct2D ready).
#   --busy           first starts busy loops on half the processors
#   QE_BENCH_COUNT   number of photos (default 20)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QE_BUILD_DIR="${QE_BUILD_DIR:-$repo/build}"
count="${QE_BENCH_COUNT:-20}"
photos="$QE_BUILD_DIR/bench-photos"
work="$QE_BUILD_DIR/bench-work"
busy=0
[ "${1:-}" = "--busy" ] && busy=1

bash "$repo/tools/deps.sh"
bash "$repo/tools/build.sh"
source "$repo/tools/bench-photos.sh"

probe="$work/paging_probe.exe"
if [ ! -x "$probe" ] || [ "$repo/tools/paging_probe.cpp" -nt "$probe" ]; then
  x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -static -o "$probe" "$repo/tools/paging_probe.cpp" -lpsapi
fi

busy_pids=()
stop_all() {
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  qe_wine_stop
}
export QE_WINE_ROOT="$QE_BUILD_DIR/wine"
source "$repo/tools/wine-env.sh"
trap stop_all EXIT

# The viewer's temporary folder, where QE_LOG puts qe-log.csv.
tempwin="$("$repo/tools/wine-run" cmd /c echo %TEMP% </dev/null | tr -d '\r')"
log="$("$repo/tools/wine-run" winepath -u "$tempwin" </dev/null | tr -d '\r')/qe-log.csv"

if [ "$busy" = 1 ]; then
  for _ in $(seq 1 $(( $(nproc) / 2 ))); do
    bash -c 'while :; do :; done' &
    busy_pids+=($!)
  done
  echo "Busy loops on ${#busy_pids[@]} of $(nproc) processors"
fi

# Waits (bounded) until the log has a line of the event for the file; 0 when it came.
wait_for_line() {  # event file seconds
  local deadline=$(( $(date +%s) + $3 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    grep -aq "$1,$2," "$log" 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}

percentile() {  # q; reads numbers; index floor(q*n) capped at n-1, as tools/bench.sh
  { grep . || true; } | sort -n | awk -v q="$1" '{t[NR-1]=$1} END { n=NR; if (n==0) {print "-"; exit}
    i=int(q*n); if (i>n-1) i=n-1; printf "%.0f", t[i] }'
}

first="$(basename "${files[0]}")"
last="$(basename "${files[${#files[@]}-1]}")"
pages=$(( ${#files[@]} - 1 ))
printf '%-9s %5s %6s %11s %12s %12s %7s %8s %9s\n' "rhythm" "pages" "hits" "never shown" "hit p50 ms" "hit p95 ms" \
  "frames" "peak MB" "start ms"
for interval in 1000 500; do
  rm -f "$log"
  QE_LOG=1 QE_MULTI=1 "$repo/tools/wine-run" "$QE_BUILD_DIR/bin/qe.exe" "Z:${files[0]//\//\\}" </dev/null \
    >/dev/null 2>&1 &
  qe_pid=$!
  if ! wait_for_line startup "$first" 60; then
    echo "qe.exe never showed $first" >&2
    exit 1
  fi
  # Paging starts once Direct2D drew the first frame: creating the device holds
  # the interface thread for seconds under Wine's software rasterizer.
  wait_for_line t_gpu "$first" 60 || echo "(no switch to Direct2D within 60 s)" >&2
  "$repo/tools/wine-run" "$probe" keys "$interval" "$pages" </dev/null
  wait_for_line nav "$last" 30 || echo "(the last photo was not shown within 30 s)" >&2
  peak="$("$repo/tools/wine-run" "$probe" peak </dev/null | tr -d '\r')"
  "$repo/tools/wine-run" "$probe" close </dev/null || true
  wait "$qe_pid" 2>/dev/null || true

  cp "$log" "$work/paging-$(( 1000 / interval ))-per-s.csv"
  lines="$(sed '1s/^\xEF\xBB\xBF//' "$log")"
  navs="$(grep -c '^nav,' <<<"$lines" || true)"
  hits="$(grep -c '^nav,.*,hit,' <<<"$lines" || true)"
  hit_times="$(grep '^nav,.*,hit,' <<<"$lines" | cut -d, -f3 || true)"
  p50="$(percentile 0.5 <<<"$hit_times")"
  p95="$(percentile 0.95 <<<"$hit_times")"
  # Frames drawn from the first photo on screen to the last page shown.
  frames="$( (grep '^frames,' <<<"$lines" || true) | cut -d, -f3 | awk 'NR==1 {a=$1} {b=$1} END {printf "%.0f", b-a}')"
  start="$( (grep '^startup,' <<<"$lines" || true) | head -n1 | cut -d, -f3)"
  printf '%-9s %5s %6s %11s %12s %12s %7s %8s %9s\n' "$(( 1000 / interval ))/s" "$pages" \
    "$(awk -v h="$hits" -v p="$pages" 'BEGIN {printf "%d%%", 100*h/p}')" "$(( pages - navs ))" "$p50" "$p95" \
    "$frames" "$peak" "$start"
  split=""
  for event in t_listed t_decoded startup t_gpu; do
    split+="$event $( (grep "^$event," <<<"$lines" || true) | head -n1 | cut -d, -f3) ms  "
  done
  echo "          start-up: $split"
done
