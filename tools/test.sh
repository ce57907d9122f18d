#!/usr/bin/env bash
# Command two of the README: installs what is missing, builds, and runs every test
# under Wine with a private prefix and Xvfb display.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QE_BUILD_DIR="${QE_BUILD_DIR:-$repo/build}"
bash "$repo/tools/deps.sh"
bash "$repo/tools/build.sh"
# The fuzz targets, built natively, over their seeds and saved regression inputs.
bash "$repo/tools/fuzz.sh" --replay
export QE_WINE_ROOT="$QE_BUILD_DIR/wine"
source "$repo/tools/wine-env.sh"
trap qe_wine_stop EXIT
# The shared sample photos, as Wine sees them (Z: is the Unix root).
if [ -d "$repo/../shared/photos" ]; then
  photos="$(cd "$repo/../shared/photos" && pwd)"
  export QE_TEST_PHOTOS="Z:${photos//\//\\}"
  # The folder of JPEGs the self-tests' real-photo checks use.
  export QE_SAMPLE_PHOTOS="Z:${photos//\//\\}\\large"
fi
# The source tree as Wine sees it, for tests that read the sources.
export QE_SOURCE_DIR="Z:${repo//\//\\}"
ctest --test-dir "$QE_BUILD_DIR" --output-on-failure "$@"
