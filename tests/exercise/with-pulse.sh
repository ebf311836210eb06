#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# with-pulse.sh COMMAND [ARGS...]
#
# Runs the command with a private PulseAudio server whose only sink is a null sink, so that the
# in-process voice player can really play without a sound card and without touching a sound
# server of the user. The server lives in its own runtime folder and is stopped afterwards.
# When no server can be started the command still runs, without LEX_PULSE_NULL_SINK, and the
# tests that need the server skip.

set -u

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/lex-pulse.XXXXXX") || exit 1
server_pid=

cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null
        wait "$server_pid" 2>/dev/null
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server and its clients meet through these; the state folder keeps the server away from
# the home folder, and anonymous access spares us a cookie file there.
export XDG_RUNTIME_DIR="$runtime"
export PULSE_RUNTIME_PATH="$runtime/pulse"
export PULSE_STATE_PATH="$runtime/state"
mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
unset PULSE_SERVER

if command -v pulseaudio >/dev/null 2>&1 && command -v pactl >/dev/null 2>&1; then
    # -n: no default configuration, only the two modules named here. PulseAudio warns when it
    # runs as root outside system mode but works, and system mode would need a system bus.
    pulseaudio --daemonize=no --exit-idle-time=-1 -n \
        --load="module-null-sink sink_name=lexnull" \
        --load="module-native-protocol-unix auth-anonymous=1" \
        --log-target=file:"$runtime/pulse.log" &
    server_pid=$!
    tries=0
    while [ $tries -lt 100 ]; do
        if pactl info >/dev/null 2>&1; then
            export LEX_PULSE_NULL_SINK=lexnull
            break
        fi
        if ! kill -0 "$server_pid" 2>/dev/null; then
            break
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
    if [ -z "${LEX_PULSE_NULL_SINK:-}" ]; then
        echo "with-pulse.sh: the sound server did not start; sound tests will skip" >&2
        cat "$runtime/pulse.log" >&2 2>/dev/null
    fi
else
    echo "with-pulse.sh: pulseaudio or pactl is missing; sound tests will skip" >&2
fi

"$@"
status=$?
exit $status
