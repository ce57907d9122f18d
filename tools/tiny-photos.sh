# Sourced by the by-hand benchmarks: make_tiny_photos TREE COUNT makes (once)
# COUNT tiny JPEGs (a multiple of 100) in 100 nested folders below TREE,
# year/month, and keeps a tree that already holds that many.
make_tiny_photos() {
  local tree="$1" count="$2"
  local per_folder=$((count / 100))
  if [ "$(find "$tree" -name '*.jpg' 2>/dev/null | wc -l)" != "$count" ]; then
    rm -rf "$tree"
    mkdir -p "$tree"
    /usr/bin/convert -size 64x48 gradient:red-blue -quality 80 "$tree/seed.jpg"
    for year in $(seq 2000 2009); do
      for month in $(seq -w 1 10); do
        local folder="$tree/$year/$month"
        mkdir -p "$folder"
        for i in $(seq 1 "$per_folder"); do cp "$tree/seed.jpg" "$folder/IMG_$i.jpg"; done
      done
    done
    rm "$tree/seed.jpg"
  fi
}
