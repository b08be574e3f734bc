#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own. The search for a free
# display starts at a random number, so that tests running at the same time do
# not race for one.
set -euo pipefail
unset QT_QPA_PLATFORM
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@"
