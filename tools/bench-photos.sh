# Sourced, not run, by the by-hand benchmarks (with $photos, $work and $count
# set): makes the 6000x4000 bench photos once and lists the first $count of them
# in the array "files". Plasma fractals have detail at every scale, so the JPEGs
# are as heavy to decode as real 24-megapixel photos (about 6-9 MB each at
# quality 92).
magick=/usr/bin/convert  # ImageMagick itself; another "convert" may come first on PATH
mkdir -p "$photos" "$work"
make_photo() {
  local out="$1" seed="$2"
  [ -s "$out" ] && return 0
  MAGICK_DISK_LIMIT=4GiB "$magick" -limit area 256MP -size 6000x4000 -seed "$seed" plasma:fractal \
    -blur 0x0.6 -quality 92 "$out.tmp.jpg" && mv "$out.tmp.jpg" "$out"
}
export -f make_photo
export magick
seq 1 "$count" | xargs -P "$(nproc)" -I{} bash -c 'make_photo "$0/photo_{}.jpg" {}' "$photos"
mapfile -t files < <(ls "$photos"/photo_*.jpg | sort -V | head -n "$count")
echo "Photos: ${#files[@]} x $(identify -format '%wx%h' "${files[0]}") in $photos"
