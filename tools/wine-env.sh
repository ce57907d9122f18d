# Sourced, not run: sets up a private Wine prefix and X display for this build tree.
#   QE_WINE_ROOT   folder that holds the prefix, home, trash (default: build/wine)
# After sourcing: DISPLAY points at a private Xvfb, a persistent wineserver runs,
# and qe_wine_stop tears both down.
QE_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QE_WINE_ROOT="${QE_WINE_ROOT:-$QE_REPO/build/wine}"
mkdir -p "$QE_WINE_ROOT/home" "$QE_WINE_ROOT/prefix" "$QE_WINE_ROOT/xdg-data" \
         "$QE_WINE_ROOT/cache" "$QE_WINE_ROOT/config" "$QE_WINE_ROOT/tmp"

# A server left over from an earlier run may have started without our display.
WINEPREFIX="$QE_WINE_ROOT/prefix" wineserver -k >/dev/null 2>&1 || true

# Private X server on the first free display number; its PID is kept for teardown.
qe_fd_file="$QE_WINE_ROOT/xvfb.display"
rm -f "$qe_fd_file"
Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$qe_fd_file" 2>"$QE_WINE_ROOT/xvfb.log" </dev/null &
QE_XVFB_PID=$!
for _ in $(seq 1 100); do [ -s "$qe_fd_file" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$qe_fd_file")"

# The display must be set before the server starts; stdio detached so the
# server never holds a pipe of the caller (ctest would wait for it).
WINEPREFIX="$QE_WINE_ROOT/prefix" wineserver -p </dev/null >/dev/null 2>&1
if [ ! -f "$QE_WINE_ROOT/prefix/.qe-ready" ]; then
  echo "Creating Wine prefix in $QE_WINE_ROOT/prefix"
  "$QE_REPO/tools/wine-run" wineboot -i </dev/null >"$QE_WINE_ROOT/wineboot.log" 2>&1
  # No Windows fonts here: map the UI families to installed ones so text renders.
  "$QE_REPO/tools/wine-run" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Segoe UI" /d "DejaVu Sans" /f </dev/null >/dev/null 2>&1
  "$QE_REPO/tools/wine-run" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Microsoft YaHei" /d "WenQuanYi Micro Hei" /f </dev/null >/dev/null 2>&1
  "$QE_REPO/tools/wine-run" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Microsoft YaHei UI" /d "WenQuanYi Micro Hei" /f </dev/null >/dev/null 2>&1
  touch "$QE_WINE_ROOT/prefix/.qe-ready"
fi
# With no window manager on the private display, Wine waits 2 s for every shown
# window that is hidden or destroyed to be withdrawn; unmanaged windows skip that wait.
if [ ! -f "$QE_WINE_ROOT/prefix/.qe-unmanaged" ]; then
  "$QE_REPO/tools/wine-run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  touch "$QE_WINE_ROOT/prefix/.qe-unmanaged"
fi
# The Traditional Chinese UI font, mapped like the Simplified one (added after
# the first prefixes were made, hence its own marker).
if [ ! -f "$QE_WINE_ROOT/prefix/.qe-jhenghei" ]; then
  "$QE_REPO/tools/wine-run" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Microsoft JhengHei UI" /d "WenQuanYi Micro Hei" /f </dev/null >/dev/null 2>&1
  touch "$QE_WINE_ROOT/prefix/.qe-jhenghei"
fi
"$QE_REPO/tools/wine-run" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true

qe_wine_stop() {
  WINEPREFIX="$QE_WINE_ROOT/prefix" wineserver -k >/dev/null 2>&1 || true
  [ -n "${QE_XVFB_PID:-}" ] && kill "$QE_XVFB_PID" 2>/dev/null || true
  wait "$QE_XVFB_PID" 2>/dev/null || true
}
