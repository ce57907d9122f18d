#!/usr/bin/env bash
# Command one of the README: builds qe.exe and starts it under Wine on a photo folder
# (argument 1, else the shared sample photos, else photos generated here). With no
# display of its own it runs under Xvfb and saves a screenshot to build/screenshot.png.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QE_BUILD_DIR="${QE_BUILD_DIR:-$repo/build}"
bash "$repo/tools/deps.sh"
bash "$repo/tools/build.sh"

target="${1:-}"
if [ -z "$target" ]; then
  if [ -d "$repo/../shared/photos/orientation" ]; then
    target="$(cd "$repo/../shared/photos/orientation" && pwd)"
  else
    target="$QE_BUILD_DIR/samples"
    bash "$repo/tools/make-samples.sh" "$target"
  fi
fi
target="$(cd "$(dirname "$target")" && pwd)/$(basename "$target")"
winpath="Z:${target//\//\\}"

export QE_WINE_ROOT="$QE_BUILD_DIR/wine"
export QE_DATADIR="Z:${QE_WINE_ROOT//\//\\}\\data"
mkdir -p "$QE_WINE_ROOT/data"
had_display="${DISPLAY:-}"
source "$repo/tools/wine-env.sh"
trap qe_wine_stop EXIT
if [ -n "$had_display" ] && [ "${QE_RUN_HEADLESS:-}" != "1" ]; then
  # A real desktop: show the window there and wait until the user closes it.
  DISPLAY="$had_display" "$repo/tools/wine-run" "$QE_BUILD_DIR/bin/qe.exe" "$winpath"
else
  "$repo/tools/wine-run" "$QE_BUILD_DIR/bin/qe.exe" "$winpath" &
  pid=$!
  sleep "${QE_RUN_SECONDS:-6}"
  import -window root "$QE_BUILD_DIR/screenshot.png"
  echo "Screenshot: $QE_BUILD_DIR/screenshot.png"
  kill "$pid" 2>/dev/null || true
fi
