#!/usr/bin/env bash
# Runs a command against a fresh Xvfb server (24-bit colour, no window manager), then stops it.
# The server does not reset when its last client leaves, so one test ending never fails the next.
# Usage: scripts/with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail

tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$tmp"' EXIT

for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  kill -0 $server 2>/dev/null || { cat "$tmp/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; exit 1; }

DISPLAY=":$(head -n 1 "$tmp/display")" "$@"
