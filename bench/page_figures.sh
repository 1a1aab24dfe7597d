#!/usr/bin/env bash
# The page's figures: runs page_figures on a private display.
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target page_figures minimal_webview quillstreak >/dev/null
echo "== page and process figures"
"$(dirname "$0")/../tests/with-display.sh" "$build/bench/page_figures" "$build/page" "$build/bench/minimal_webview"
