#!/usr/bin/env bash
# The headless station as a user starts it: a first run without a callsign
# stops with advice, a run with one identifies in CW on the simulated radio,
# stops on SIGTERM and keeps its settings private.
set -euo pipefail
station=${1:?usage: headless-smoke-test.sh TARNHOLLOW}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
fail() { echo "FAIL: $*" >&2; exit 1; }

set +e
"$station" --headless --simulate 2>"$home/first.err"
rc=$?
set -e
[ "$rc" -eq 2 ] || fail "first run without a callsign exited $rc"
grep -q -- "--callsign" "$home/first.err" || fail "no advice on how to give a callsign"

"$station" --headless --simulate --callsign "n0call" 2>"$home/run.err" &
pid=$!
sleep 3
kill -TERM "$pid"
wait "$pid" || fail "station exited $? on SIGTERM"
grep -q "Application started" "$home/run.err" || fail "no start in the log"
grep -q "CW module configured" "$home/run.err" || fail "no CW configuration in the log"

settings=$XDG_CONFIG_HOME/Quillmoor/Tarnhollow/settings.conf
[ -f "$settings" ] || fail "no settings file"
[ "$(stat -c %a "$settings")" = 600 ] || fail "settings file is not private"
grep -q "N0CALL" "$settings" || fail "callsign not stored"

wav=$XDG_DATA_HOME/Quillmoor/Tarnhollow/SimulatedTransmitter.wav
[ -s "$wav" ] || fail "the simulated transmitter wrote nothing"
# The CW channel at its default level: 0.67 of 16384 at the peaks.
peak=$(sox "$wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v p="$peak" 'BEGIN { exit !(p > 0.30 && p < 0.36) }' || fail "CW peak $peak"

# A second run needs no callsign any more; its simulated receiver plays a
# recording with the key "7" in it, which the station hears.
sox -n -r 11025 -b 16 -c 1 "$home/key.wav" synth 0.2 sine 852 sine 1209 remix 1-2 pad 0.5 0.5 norm -6
"$station" --headless --simulate --rx-file "$home/key.wav" --run-seconds 3 2>"$home/second.err" ||
  fail "second run"
grep -q "DTMF key heard on the receiver: 7" "$home/second.err" || fail "the key was not heard"
echo "headless smoke test passed"
