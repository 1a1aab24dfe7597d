#!/usr/bin/env bash
# Runs a command on a private Xvfb display (the server picks a free display number itself, so
# parallel test runs never collide), then stops the server.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
# -noreset: by default the server starts over whenever its last client leaves, and refuses new
# ones until it is done; a test that closes one product and starts the next (the kill test does
# so two hundred times) then meets "cannot open a display" now and then, most often under load.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r display <"$fifo"
rm -f "$fifo"
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$display"
# Workaround: GTK otherwise looks for the accessibility bus, which a bare Xvfb session lacks, and
# warns or stalls on every start; not needed where a desktop session provides the bus.
export NO_AT_BRIDGE=1 GTK_A11Y=none
"$@"
