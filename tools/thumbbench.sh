#!/usr/bin/env bash
# By hand, not part of CI: how fast the library makes its square thumbnails.
# Runs "qe.exe --thumbbench" under Wine on the bench photos of tools/bench.sh
# (6000x4000 JPEGs, made once in build/bench-photos), once on one thread and
# once on every core, and puts beside its time per photo on one thread that of
# "vipsthumbnail --size 320" on one core (VIPS_CONCURRENCY=1) on the same files.
#   QE_BENCH_COUNT  number of photos (default 20)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QE_BUILD_DIR="${QE_BUILD_DIR:-$repo/build}"
count="${QE_BENCH_COUNT:-20}"
photos="$QE_BUILD_DIR/bench-photos"
work="$QE_BUILD_DIR/thumbbench-work"

if ! command -v vipsthumbnail >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libvips-tools >/dev/null
fi
bash "$repo/tools/deps.sh"
bash "$repo/tools/build.sh"
source "$repo/tools/bench-photos.sh"

# The benchmark reads every photo of the folder: give it exactly the chosen ones.
chosen="$work/photos"
rm -rf "$chosen"
mkdir -p "$chosen"
for f in "${files[@]}"; do ln -s "$f" "$chosen/$(basename "$f")"; done

export QE_WINE_ROOT="$QE_BUILD_DIR/wine"
source "$repo/tools/wine-env.sh"
trap qe_wine_stop EXIT
winpath() { echo "Z:${1//\//\\}"; }
# Its report and numbered files go to the prefix's temporary folder (Wine gives
# programs that folder whatever TMP says on this side).
temp="$("$repo/tools/wine-run" cmd /c 'echo %TEMP%' </dev/null | tr -d '\r')"
report="$("$repo/tools/wine-run" winepath -u "$temp" </dev/null)/qe-thumbbench.txt"
run_bench() {  # threads
  "$repo/tools/wine-run" "$QE_BUILD_DIR/bin/qe.exe" --thumbbench "$(winpath "$chosen")" "$1" 0
  tail -n 1 "$report"
}
one="$(run_bench 1)"
all="$(run_bench "$(nproc)")"
echo "qe.exe, 1 thread:   $one"
echo "qe.exe, $(nproc) threads: $all"
# "每张 X ms(单线程耗时 Y)": X is the wall time per photo of the pass, Y one photo's time on its thread.
per_photo() { sed -n 's/.*每张 \([0-9.]*\) ms(单线程耗时 \([0-9.]*\)).*/\'"$2"'/p' <<<"$1" | head -n 1; }
qe_one=$(per_photo "$one" 2)
qe_all_wall=$(per_photo "$all" 1)

start=$(date +%s%N)
for f in "${files[@]}"; do
  VIPS_CONCURRENCY=1 vipsthumbnail --size 320 -o "$work/%s_vips.jpg" "$f"
done
end=$(date +%s%N)
vips_one=$(awk -v ns=$((end - start)) -v n="${#files[@]}" 'BEGIN { printf "%.1f", ns / 1e6 / n }')

printf '%-34s %10s %12s\n' "" "ms/photo" "photos/s"
printf '%-34s %10s %12s\n' "qe.exe --thumbbench, one thread" "$qe_one" \
  "$(awk -v t="$qe_one" 'BEGIN { printf "%.2f", (t > 0 ? 1000 / t : 0) }')"
printf '%-34s %10s %12s\n' "qe.exe --thumbbench, $(nproc) threads" "$qe_all_wall" \
  "$(awk -v t="$qe_all_wall" 'BEGIN { printf "%.2f", (t > 0 ? 1000 / t : 0) }')"
printf '%-34s %10s %12s\n' "vipsthumbnail --size 320, one core" "$vips_one" \
  "$(awk -v t="$vips_one" 'BEGIN { printf "%.2f", (t > 0 ? 1000 / t : 0) }')"
echo "per-core throughput, qe / vips: $(awk -v q="$qe_one" -v v="$vips_one" 'BEGIN { if (q > 0) printf "%.2f", v / q; else printf "-" }') (goal: 1 or more)"
echo "(vipsthumbnail times include process start; qe's are its own, box 720 or QE_THUMB_BOX)"
