#!/bin/sh
# Runs a program with a home, XDG folders and a temporary folder of its own, removed when it
# ends, for test programs without the suite's own main (the fuzz replays).
d="$(mktemp -d "${TMPDIR:-/tmp}/qv-run-XXXXXX")" || exit 3
mkdir -p "$d/home" "$d/tmp" "$d/run" && chmod 700 "$d/run"
HOME="$d/home" XDG_CONFIG_HOME="$d/home/.config" XDG_DATA_HOME="$d/home/.local/share" \
    XDG_CACHE_HOME="$d/home/.cache" XDG_STATE_HOME="$d/home/.local/state" XDG_RUNTIME_DIR="$d/run" \
    TMPDIR="$d/tmp" "$@"
status=$?
rm -rf "$d"
exit $status
