#!/bin/sh
# Runs the credential-store test inside its own D-Bus session with a fresh,
# unlocked GNOME Keyring in a temporary home; without them, it runs the test as
# it is (no Secret Service). Usage: keychain_session.sh TEST-PROGRAM
set -eu
program="$1"
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  exec "$program"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_CACHE_HOME="$home/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c '
  printf "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 77
  CARV_TEST_SECRET_SERVICE=1 "$0"
' "$program"
