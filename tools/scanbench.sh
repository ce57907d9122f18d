#!/usr/bin/env bash
# By hand, not part of CI: how long a first library scan takes. Makes (once)
# 10,000 tiny JPEGs in 100 nested folders (build/scanbench-photos), starts qe.exe
# without a path under Wine and Xvfb with a data folder of its own whose catalog
# names that tree as the library, and times from the start until library.txt
# holds every photo. The scan publishes partial results on the way; library.txt
# is written once, after the final publish.
#   QE_SCAN_COUNT  number of photos (default 10000, a multiple of 100)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QE_BUILD_DIR="${QE_BUILD_DIR:-$repo/build}"
count="${QE_SCAN_COUNT:-10000}"
tree="$QE_BUILD_DIR/scanbench-photos"
data="$QE_BUILD_DIR/scanbench-data"
bash "$repo/tools/deps.sh"
bash "$repo/tools/build.sh"

source "$repo/tools/tiny-photos.sh"
make_tiny_photos "$tree" "$count"
echo "Photos: $(find "$tree" -name '*.jpg' | wc -l) in 100 folders below $tree"

rm -rf "$data"
mkdir -p "$data"
winpath() { echo "Z:${1//\//\\}"; }
printf '\xef\xbb\xbfsetup\tdone\r\nfolder\t%s\r\n' "$(winpath "$tree")" >"$data/catalog.txt"

export QE_WINE_ROOT="$QE_BUILD_DIR/wine"
source "$repo/tools/wine-env.sh"
trap qe_wine_stop EXIT
start=$(date +%s%N)
QE_DATADIR="$(winpath "$data")" QE_MULTI=1 "$repo/tools/wine-run" "$QE_BUILD_DIR/bin/qe.exe" &
qe=$!
lines=0
for _ in $(seq 1 6000); do
  lines=$(grep -c $'\r$' "$data/library.txt" 2>/dev/null || true)
  [ "${lines:-0}" -ge "$count" ] && break
  sleep 0.1
done
end=$(date +%s%N)
kill "$qe" 2>/dev/null || true
echo "First scan of $lines photos: $(( (end - start) / 1000000 )) ms from the start of qe.exe (start-up included)"
