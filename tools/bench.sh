#!/usr/bin/env bash
# By hand, not part of CI: how fast the viewer turns large photos into screen-sized
# images. Makes (once, cached in build/bench-photos) twenty 6000x4000 JPEGs with
# fractal detail, runs "qe.exe --bench" on them at 1920x1080 under Wine, and puts
# beside its p50/p95 the times of libjpeg-turbo's "djpeg -scale 1/4" and libvips'
# "vipsthumbnail --size 1920x1080" on the same files, as ratios (and djpeg at 1/2,
# the reduction the viewer's decoder picks for that target). It also builds with
# the project's cross-compiler, and runs under the same Wine, a minimal program
# of the platform's plain way (tools/wic_reference.cpp: decoder, converter, Fant
# scaler, one CopyPixels) and prints qe's times as a ratio of its times.
#   QE_BENCH_COUNT  number of photos (default 20)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QE_BUILD_DIR="${QE_BUILD_DIR:-$repo/build}"
count="${QE_BENCH_COUNT:-20}"
photos="$QE_BUILD_DIR/bench-photos"
work="$QE_BUILD_DIR/bench-work"

# The two reference decoders, installed here only and only when missing.
missing=()
command -v djpeg >/dev/null || missing+=(libjpeg-turbo-progs)
command -v vipsthumbnail >/dev/null || missing+=(libvips-tools)
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

bash "$repo/tools/deps.sh"
bash "$repo/tools/build.sh"

source "$repo/tools/bench-photos.sh"

# Percentile rule of the benchmark: sorted times, index floor(q*n) capped at n-1.
stats() {  # reads one time in ms per line; prints "p50 p95 avg"
  sort -n | awk '{t[NR-1]=$1; s+=$1} END {
    n=NR; if (n==0) {print "0 0 0"; exit}
    i=int(0.5*n); if (i>n-1) i=n-1; j=int(0.95*n); if (j>n-1) j=n-1;
    printf "%.1f %.1f %.1f\n", t[i], t[j], s/n }'
}
time_each() {  # runs "$@ FILE" for every photo, prints each wall time in ms
  local f start end
  for f in "${files[@]}"; do
    start=$(date +%s%N)
    "$@" "$f" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 )) | awk '{printf "%.1f\n", $1/1000}'
  done
}

# qe.exe --bench under Wine (its times are its own decode times, without process start).
export QE_WINE_ROOT="$QE_BUILD_DIR/wine"
source "$repo/tools/wine-env.sh"
trap qe_wine_stop EXIT
winpath="Z:${photos//\//\\}"
# The reference program: rebuilt when its source is newer than the binary.
reference="$work/wic_reference.exe"
if [ ! -x "$reference" ] || [ "$repo/tools/wic_reference.cpp" -nt "$reference" ]; then
  x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -static -o "$reference" \
    "$repo/tools/wic_reference.cpp" -lole32 -lwindowscodecs
fi
winfiles=()
for f in "${files[@]}"; do winfiles+=("Z:${f//\//\\}"); done
"$repo/tools/wine-run" "$QE_BUILD_DIR/bin/qe.exe" --bench "$winpath" 1920 1080 || true
csv="$QE_BUILD_DIR/bin/bench.csv"
[ -s "$csv" ] || { echo "no bench.csv was written" >&2; exit 1; }
summary="$(grep '^# target' "$csv")"
echo "qe.exe:        ${summary#\# }"
echo "               methods: $(awk -F, '/^"/ {print $7}' "$csv" | sort | uniq -c | tr -s ' ' | paste -sd, -)"
qe_p50=$(sed -n 's/.*p50 \([0-9.]*\).*/\1/p' <<<"$summary")
qe_p95=$(sed -n 's/.*p95 \([0-9.]*\).*/\1/p' <<<"$summary")
qe_ok=$(sed -n 's/.*, ok \([0-9]*\),.*/\1/p' <<<"$summary")
if [ "${qe_ok:-0}" = 0 ]; then
  echo "qe.exe decoded none of the photos: its times are no result (the ratios show -)" >&2
  qe_p50=0 qe_p95=0
fi

djpeg_out="$work/djpeg.ppm"
read -r dj_p50 dj_p95 dj_avg < <(time_each djpeg -scale 1/4 -outfile "$djpeg_out" | stats)
# At 1920x1080 a 6000x4000 photo's target is 1620x1080, which 1/4 (1500x1000) misses:
# the viewer's reduced decode takes 1/2 there, so that is shown too.
read -r dh_p50 dh_p95 dh_avg < <(time_each djpeg -scale 1/2 -outfile "$djpeg_out" | stats)
vips_one() { vipsthumbnail --size 1920x1080 -o "$work/%s_vips.jpg" "$1"; }
read -r vi_p50 vi_p95 vi_avg < <(time_each vips_one | stats)

# The reference under Wine, one process for all files like qe.exe --bench; its
# own times, without process start.
read -r wr_p50 wr_p95 wr_avg < <("$repo/tools/wine-run" "$reference" 1920 1080 "${winfiles[@]}" | tr -d '\r' | stats)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else printf "-" }'; }
printf '%-28s %9s %9s %9s\n' "" "p50 ms" "p95 ms" "avg ms"
printf '%-28s %9s %9s %9s\n' "qe.exe --bench (Wine)" "$qe_p50" "$qe_p95" "$(sed -n 's/.*avg \([0-9.]*\).*/\1/p' <<<"$summary")"
printf '%-28s %9s %9s %9s   qe/wic   p50 %s, p95 %s\n' "WIC reference (Wine)" "$wr_p50" "$wr_p95" "$wr_avg" \
  "$(ratio "$qe_p50" "$wr_p50")" "$(ratio "$qe_p95" "$wr_p95")"
printf '%-28s %9s %9s %9s   qe/djpeg p50 %s, p95 %s\n' "djpeg -scale 1/4" "$dj_p50" "$dj_p95" "$dj_avg" \
  "$(ratio "$qe_p50" "$dj_p50")" "$(ratio "$qe_p95" "$dj_p95")"
printf '%-28s %9s %9s %9s   qe/djpeg p50 %s, p95 %s\n' "djpeg -scale 1/2" "$dh_p50" "$dh_p95" "$dh_avg" \
  "$(ratio "$qe_p50" "$dh_p50")" "$(ratio "$qe_p95" "$dh_p95")"
printf '%-28s %9s %9s %9s   qe/vips  p50 %s, p95 %s\n' "vipsthumbnail 1920x1080" "$vi_p50" "$vi_p95" "$vi_avg" \
  "$(ratio "$qe_p50" "$vi_p50")" "$(ratio "$qe_p95" "$vi_p95")"
echo "(djpeg and vipsthumbnail times include process start; the report is $csv)"
