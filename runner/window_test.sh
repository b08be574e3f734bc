#!/usr/bin/env bash
# The real window of CarvantaStudio on a virtual X server: its place and size,
# a picture of it, its scale, its maximised state under a window manager, the
# command line's files and the recent list, its exit codes and the message without a display.
#   window_test.sh PROGRAM SCENARIO
set -uo pipefail
program=$1
scenario=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$scenario" "$work/brandenburg.crva"
cp "$scenario" "$work/a.crva"
cd "$work"
# A home, preferences and private folder of the test's own; texts in English.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -m 700 run
unset QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1 ($3)"; else fail "$1: expected '$2', got '$3'"; fi
}

# Runs a script inside xvfb-run with the given screen; its output is the result.
# The search for a free display starts at a random number, so that tests that
# run at the same time do not race for the same one.
on_screen() { # on_screen SCREEN SCRIPT
  timeout 120 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 $1" bash -c "$2" 2>"$work/stderr.txt"
}

# Starts openbox in the script of on_screen and waits until it manages the
# screen. On a loaded machine openbox now and then ends at once with "Failed to
# open the display" on a server that has just started: it is started again
# until it stays, for about a minute.
start_wm='for try in $(seq 1 60); do
    openbox >/dev/null 2>&1 & wm=$!
    # Up within a second, or still starting: go on; ended: again.
    timeout 1 bash -c "until wmctrl -m >/dev/null 2>&1; do kill -0 $wm 2>/dev/null || exit 1; sleep 0.1; done"
    [ $? -ne 1 ] && break
    sleep 0.2
  done
  timeout 30 bash -c "until wmctrl -m >/dev/null 2>&1; do sleep 0.1; done"'

# 0. The library is found through the program's own folder only.
check "library path" 'RUNPATH [$ORIGIN]' "$(readelf -d "$program" | sed -nE 's/.*\((RUNPATH|RPATH)\).*: (.*)$/\1 \2/p' | sed 's/Library runpath: //')"
check "backend link" "$(dirname "$program")/carvantaStdio/bin/carvantaStdio" \
  "$(ls "$(dirname "$program")"/carvantaStdio/bin/carvantaStdio 2>/dev/null)"
[ -x "$(dirname "$program")/carvantaStdio/bin/carvantaStdio" ] || fail "the backend link leads nowhere"


# 1. No window manager, 1920 x 1080: at 10,10 with 1440 x 900, a picture of more than one colour.
out=$(on_screen 1920x1080x24 '
  "'"$program"'" brandenburg.crva & pid=$!
  w=$(timeout 60 xdotool search --sync --onlyvisible --name "^brandenburg.crva – Carvanta Studio$" | head -1)
  xdotool getwindowgeometry "$w" | tr "\n" " " | tr -s " "
  import -window "$w" shot.png && identify -format " picture %w %h %k" shot.png
  kill $pid; wait $pid')
check "place and size" "Position: 10,10 (screen: 0) Geometry: 1440x900" \
  "$(echo "$out" | sed -E 's/^Window [0-9]+ *//; s/ *picture.*//; s/ +$//')"
picture=$(echo "$out" | sed -nE 's/.*picture ([0-9]+) ([0-9]+) ([0-9]+).*/\1x\2 \3/p')
check "picture size" "1440x900" "${picture%% *}"
[ "${picture##* }" -gt 1 ] 2>/dev/null && echo "ok: picture colours (${picture##* })" || fail "picture colours: '${picture}'"

# 2. Scaled by 1.5 on 3000 x 2000: 2160 x 1350 at 15,15, not maximised.
out=$(on_screen 3000x2000x24 '
  QT_SCALE_FACTOR=1.5 "'"$program"'" brandenburg.crva & pid=$!
  w=$(timeout 60 xdotool search --sync --onlyvisible --name "^brandenburg.crva – Carvanta Studio$" | head -1)
  xdotool getwindowgeometry "$w" | tr "\n" " " | tr -s " "
  kill $pid; wait $pid')
check "scaled place and size" "Position: 15,15 (screen: 0) Geometry: 2160x1350" \
  "$(echo "$out" | sed -E 's/^Window [0-9]+ *//; s/ +$//')"

# 3. Under openbox on 1600 x 1200 with two files and an option: maximised, the
#    first file open, both files in the log, closed by the window manager: 0.
rm -f run/carvanta/app.log
out=$(on_screen 1600x1200x24 '
  '"$start_wm"'
  "'"$program"'" a.crva -x b.crva & pid=$!
  w=$(timeout 60 xdotool search --sync --onlyvisible --name "^a.crva – Carvanta Studio$" | head -1)
  timeout 30 bash -c "until xprop -id $w _NET_WM_STATE | grep -q MAXIMIZED_HORZ; do sleep 0.1; done"
  echo "state $(xprop -id "$w" _NET_WM_STATE)"
  wmctrl -c "a.crva – Carvanta Studio"
  wait $pid; echo "exit $?"
  kill $wm')
state=$(echo "$out" | sed -n 's/^state //p')
case "$state" in
  *_NET_WM_STATE_MAXIMIZED_VERT*) case "$state" in *_NET_WM_STATE_MAXIMIZED_HORZ*) echo "ok: maximised";; *) fail "not maximised: $state";; esac;;
  *) fail "not maximised: $state";;
esac
check "exit after closing" "exit 0" "$(echo "$out" | grep '^exit')"
log=$(sed -E 's/^[^ ]+ //' run/carvanta/app.log 2>/dev/null)
check "log of the files" "open files [a.crva, b.crva]" "$log"
# The relative path of the command line is remembered whole, so that the recent
# list opens it from wherever the program is started next.
check "recent file" "$work/a.crva" "$(sed -n 's/^recentFiles=//p' config/Carvanta/CarvantaStudio.ini | sed 's/, .*//')"
[ -s "$work/stderr.txt" ] && grep -i "runtime error\|Sanitizer" "$work/stderr.txt" && fail "sanitizer report"

# 4. Only an option: nothing opened, no log line; closing still ends with 0.
rm -f run/carvanta/app.log
out=$(on_screen 1600x1200x24 '
  '"$start_wm"'
  "'"$program"'" -x & pid=$!
  w=$(timeout 60 xdotool search --sync --onlyvisible --name "^Untitled – Carvanta Studio$" | head -1)
  sleep 1
  wmctrl -c "Untitled – Carvanta Studio"
  wait $pid; echo "exit $?"
  kill $wm')
check "exit with only an option" "exit 0" "$(echo "$out" | grep '^exit')"
check "no log line" "" "$(cat run/carvanta/app.log 2>/dev/null)"

# 5. No display: exit 1 with one line that names DISPLAY (Qt alone would abort).
err=$(env -u DISPLAY "$program" a.crva 2>&1 >/dev/null); code=$?
check "exit without a display" 1 "$code"
check "lines without a display" 1 "$(echo "$err" | wc -l)"
case "$err" in *DISPLAY*) echo "ok: names DISPLAY";; *) fail "message: $err";; esac
err=$(DISPLAY=:4999 "$program" a.crva 2>&1 >/dev/null); code=$?
check "exit with an unreachable display" 1 "$code"
case "$err" in *DISPLAY*:4999*) echo "ok: names the display";; *) fail "message: $err";; esac

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
