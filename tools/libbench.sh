#!/usr/bin/env bash
# By hand, not part of CI: scrolling a 10,000-photo library. Makes (once) the
# tiny JPEGs of tools/scanbench.sh (build/scanbench-photos), starts qe.exe
# without a path under Wine and Xvfb with a data folder of its own
# (build/libbench-data, kept between runs) until the index has a cached
# thumbnail for every photo, then starts it again with QE_LOG and QE_LOG_FRAME
# and scrolls the grid from its end (where the All section opens) to its top
# with wheel notches posted by tools/paging_probe.cpp. From the timing log it
# prints the paint time of the library per frame ("library_paint_ms": p50, p95,
# slowest) beside the EndDraw time, the frames per second, how many tiles were
# first drawn without their cached thumbnail ("library_tile_without_thumb"),
# and, where perf is installed, the share of the interface thread's time spent
# in Wine's renderer.
#   QE_SCAN_COUNT       number of photos (default 10000, a multiple of 100)
#   QE_WHEEL_INTERVAL   milliseconds between notches (default 16)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QE_BUILD_DIR="${QE_BUILD_DIR:-$repo/build}"
count="${QE_SCAN_COUNT:-10000}"
interval="${QE_WHEEL_INTERVAL:-16}"
tree="$QE_BUILD_DIR/scanbench-photos"
data="$QE_BUILD_DIR/libbench-data"
work="$QE_BUILD_DIR/bench-work"
bash "$repo/tools/deps.sh"
bash "$repo/tools/build.sh"
source "$repo/tools/tiny-photos.sh"
make_tiny_photos "$tree" "$count"

mkdir -p "$work" "$data"
probe="$work/paging_probe.exe"
if [ ! -x "$probe" ] || [ "$repo/tools/paging_probe.cpp" -nt "$probe" ]; then
  x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -static -o "$probe" "$repo/tools/paging_probe.cpp" -lpsapi
fi
winpath() { echo "Z:${1//\//\\}"; }
printf '\xef\xbb\xbfsetup\tdone\r\nfolder\t%s\r\n' "$(winpath "$tree")" >"$data/catalog.txt"
rm -f "$data/library-state.txt"

export QE_WINE_ROOT="$QE_BUILD_DIR/wine"
source "$repo/tools/wine-env.sh"
trap qe_wine_stop EXIT
tempwin="$("$repo/tools/wine-run" cmd /c echo %TEMP% </dev/null | tr -d '\r')"
log="$("$repo/tools/wine-run" winepath -u "$tempwin" </dev/null | tr -d '\r')/qe-log.csv"

# 1. The index and its thumbnail cache, once.
cached() { find "$data/thumbs" -name '*.jpg' 2>/dev/null | wc -l; }
if [ "$(cached)" -lt "$count" ]; then
  QE_DATADIR="$(winpath "$data")" QE_MULTI=1 "$repo/tools/wine-run" "$QE_BUILD_DIR/bin/qe.exe" </dev/null \
    >/dev/null 2>&1 &
  qe=$!
  for _ in $(seq 1 3600); do
    [ "$(cached)" -ge "$count" ] && break
    sleep 1
  done
  "$repo/tools/wine-run" "$probe" close </dev/null || true
  wait "$qe" 2>/dev/null || true
fi
echo "Photos: $count; cached thumbnails: $(cached)"
rm -f "$data/library-state.txt"

# 2. The scroll, measured.
rm -f "$log"
QE_DATADIR="$(winpath "$data")" QE_MULTI=1 QE_LOG=1 QE_LOG_FRAME=1 \
  "$repo/tools/wine-run" "$QE_BUILD_DIR/bin/qe.exe" </dev/null >/dev/null 2>&1 &
qe=$!
for _ in $(seq 1 600); do
  grep -aq '^library_paint_ms,' "$log" 2>/dev/null && break
  sleep 0.1
done
sleep 3  # the index loads library.txt and the first screen settles before the clock starts
# Tiles of 150 DIP in about six columns: about 152 px a row, 140 px a notch; a
# few notches more than the content reach the top.
notches=$(( count / 6 * 152 / 140 + 20 ))
# With perf at hand, the interface thread is sampled during the scroll: under
# Wine the frames are rasterized by llvmpipe behind wined3d's command queue,
# and the thread's time spent waiting for room in that queue shows up as
# paint time although the program does nothing then.
perfdata="$work/libbench.perf"
rm -f "$perfdata"
perfpid=""
uithread="$(pgrep -n -f "$QE_BUILD_DIR/bin/qe.exe" || true)"  # Wine's main thread has the process id
if command -v perf >/dev/null && [ -n "$uithread" ]; then
  perf record -q -F 499 -t "$uithread" -o "$perfdata" >/dev/null 2>&1 &
  perfpid=$!
fi
before="$(wc -l <"$log")"  # what the log held before the scroll (start-up, the first frames)
start=$(date +%s%N)
"$repo/tools/wine-run" "$probe" wheel "$interval" "$notches" </dev/null
sleep 1  # the last glide ends
end=$(date +%s%N)
if [ -n "$perfpid" ]; then
  kill -INT "$perfpid" 2>/dev/null || true
  wait "$perfpid" 2>/dev/null || true
fi
"$repo/tools/wine-run" "$probe" close </dev/null || true
wait "$qe" 2>/dev/null || true
cp "$log" "$work/libbench.csv"

percentile() {  # q; reads numbers
  { grep . || true; } | sort -n | awk -v q="$1" '{t[NR-1]=$1} END { n=NR; if (n==0) {print "-"; exit}
    i=int(q*n); if (i>n-1) i=n-1; printf "%.2f", t[i] }'
}
all="$(sed '1s/^\xEF\xBB\xBF//' "$log")"
lines="$(tail -n +"$((before + 1))" <<<"$all")"
first="$(grep -m1 '^library_paint_ms,' <<<"$all" | cut -d, -f3)"
paint="$(grep '^library_paint_ms,' <<<"$lines" | cut -d, -f3 || true)"
enddraw="$(grep '^frame_enddraw_ms,' <<<"$lines" | cut -d, -f3 || true)"
missing="$({ grep "^library_tile_without_thumb," <<<"$lines" || true; } | cut -d, -f3 | awk "{s+=\$1} END {print s+0}")"
echo "Scrolled $notches notches, one every $interval ms, in $(( (end - start) / 1000000 )) ms"
echo "First library frame after start: $first ms (not counted below)"
echo "library_paint_ms over $(wc -l <<<"$paint") frames: p50 $(percentile 0.5 <<<"$paint")" \
  "p95 $(percentile 0.95 <<<"$paint") slowest $(percentile 1 <<<"$paint")"
echo "frame_enddraw_ms: p50 $(percentile 0.5 <<<"$enddraw") p95 $(percentile 0.95 <<<"$enddraw")" \
  "slowest $(percentile 1 <<<"$enddraw")"
frames=$(wc -l <<<"$paint")
echo "Frames per second while scrolling: $(awk -v f="$frames" -v ms="$(( (end - start) / 1000000 ))" 'BEGIN { printf "%.1f", f * 1000 / ms }')"
echo "Tiles first drawn without their cached thumbnail: $missing"
if [ -s "$perfdata" ]; then
  share="$(perf report -i "$perfdata" --sort dso --stdio 2>/dev/null | awk '$2 == "wined3d.dll" { print $1 }')"
  echo "Interface thread samples in Wine's renderer queue (wined3d.dll): ${share:-0%}"
fi
