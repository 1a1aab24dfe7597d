#!/usr/bin/env bash
# The page's figures: runs page_figures on a private display, with a private sound server when
# PulseAudio is installed (so the page's sounds really play), passing on page_figures' flags.
#   bench/page_figures.sh <build folder> [page_figures flags]
set -euo pipefail
build=${1:-build}
shift || true
cmake --build "$build" --target page_figures minimal_webview quillstreak >/dev/null
sound=""
if command -v pulseaudio >/dev/null; then
  sound=$(mktemp -d)
  XDG_RUNTIME_DIR="$sound" HOME="$sound" pulseaudio --daemonize=no --exit-idle-time=-1 -n --log-target=stderr \
    --load=module-null-sink --load="module-native-protocol-unix socket=$sound/native auth-anonymous=1" 2>/dev/null &
  pulse=$!
  trap 'kill $pulse 2>/dev/null; wait $pulse 2>/dev/null || true; rm -rf "$sound"' EXIT
  for ((i = 0; i < 100; i++)); do [[ -S "$sound/native" ]] && break; sleep 0.05; done
  export PULSE_SERVER="unix:$sound/native"
fi
echo "== page and process figures${sound:+ (sound through a private PulseAudio null sink)}"
"$(dirname "$0")/../tests/with-display.sh" "$build/bench/page_figures" "$build/page" "$build/bench/minimal_webview" "$@"
