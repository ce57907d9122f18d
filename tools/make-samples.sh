#!/usr/bin/env bash
# Generates a small folder of sample photos (ImageMagick) for machines without the
# shared sample set.
set -euo pipefail
out="${1:?folder}"
mkdir -p "$out"
i=0
for sample in "plasma:fractal 1600x1067" "gradient:#0a84ff-#ff9f0a 1600x1067" "plasma:red-blue 1067x1600" "pattern:checkerboard 1200x900"; do
  i=$((i + 1))
  src="${sample% *}"; size="${sample##* }"
  [ -f "$out/sample_$i.jpg" ] || convert -size "$size" "$src" -quality 90 "$out/sample_$i.jpg"
done
