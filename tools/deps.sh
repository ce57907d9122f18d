#!/usr/bin/env bash
# Installs the packages the build and the tests need, once. Quick when already done.
# With package names as arguments, installs those instead (tools/fuzz.sh does).
set -euo pipefail
pkgs=(wine wine64 xvfb g++-mingw-w64-x86-64-posix mingw-w64 g++ libgl1-mesa-dri libgl1-mesa-glx
      libgnutls30 fonts-dejavu-core fonts-wqy-microhei cmake ninja-build googletest imagemagick x11-apps openssl)
[ $# -eq 0 ] || pkgs=("$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
