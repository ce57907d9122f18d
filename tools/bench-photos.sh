# Sourced by the by-hand benchmarks after setting "repo": the build folder, the
# photo and work folders, and qe_bench_photos, which makes (once, cached) the
# photo-like 6000x4000 JPEGs and lists them in the array "files", in the
# viewer's own order. Plasma fractals have detail at every scale, so the JPEGs
# are as heavy to decode as real 24-megapixel photos (about 6-9 MB each at
# quality 92).
export QE_BUILD_DIR="${QE_BUILD_DIR:-$repo/build}"
count="${QE_BENCH_COUNT:-20}"
photos="$QE_BUILD_DIR/bench-photos"
work="$QE_BUILD_DIR/bench-work"

qe_bench_photos() {
  local folder="$photos"
  mkdir -p "$work"
  export magick=/usr/bin/convert  # ImageMagick itself; another "convert" may come first on PATH
  mkdir -p "$folder"
  make_photo() {
    local out="$1" seed="$2"
    [ -s "$out" ] && return 0
    MAGICK_DISK_LIMIT=4GiB "$magick" -limit area 256MP -size 6000x4000 -seed "$seed" plasma:fractal \
      -blur 0x0.6 -quality 92 "$out.tmp.jpg" && mv "$out.tmp.jpg" "$out"
  }
  export -f make_photo
  seq 1 "$count" | xargs -P "$(nproc)" -I{} bash -c 'make_photo "$0/photo_{}.jpg" {}' "$folder"
  # Natural order (photo_2 before photo_10), as the viewer lists a folder.
  mapfile -t files < <(ls "$folder"/photo_*.jpg | sort -V | head -n "$count")
  echo "Photos: ${#files[@]} x $(identify -format '%wx%h' "${files[0]}") in $folder"
}
