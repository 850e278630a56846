#!/usr/bin/env bash
# The headless station as a user starts it: a first run without a callsign
# is the demonstration on the simulated radio and saves nothing; a run
# with a callsign keeps it, stops on SIGTERM and keeps its settings
# private; a transmission on the simulated receiver keys the simulated
# transmitter, whose file holds only what went on the air.
set -euo pipefail
station=${1:?usage: headless-smoke-test.sh TARNHOLLOW}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
fail() { echo "FAIL: $*" >&2; exit 1; }
settings=$XDG_CONFIG_HOME/Quillmoor/Tarnhollow/settings.conf
data=$XDG_DATA_HOME/Quillmoor/Tarnhollow

"$station" --headless --run-seconds 2 2>"$home/demo.err" || fail "the demonstration exited $?"
grep -q "demonstration on the simulated radio" "$home/demo.err" || fail "no word of the demonstration"
grep -q -- "--callsign" "$home/demo.err" || fail "no advice on how to give a callsign"
grep -q "Application started" "$home/demo.err" || fail "the demonstration did not start"
[ -s "$data/Demonstration.wav" ] || fail "no demonstration recording"
[ ! -e "$settings" ] || fail "the demonstration saved settings"

"$station" --headless --simulate --callsign "n0call" 2>"$home/run.err" &
pid=$!
sleep 3
kill -TERM "$pid"
wait "$pid" || fail "station exited $? on SIGTERM"
grep -q "Application started" "$home/run.err" || fail "no start in the log"
grep -q "CW module configured" "$home/run.err" || fail "no CW configuration in the log"
[ -f "$settings" ] || fail "no settings file"
[ "$(stat -c %a "$settings")" = 600 ] || fail "settings file is not private"
grep -q "N0CALL" "$settings" || fail "callsign not stored"

# A second run needs no callsign any more; as a repeater (the settings file
# is meant to be edited by hand too), its receiver hears one second
# of a user; the station keys up, repeats, identifies and unkeys after the
# tail (5 s).
sed -i 's/^RepeaterMode = .*/RepeaterMode = 1/; s/^Simplex = .*/Simplex = 0/' "$settings"
sox -n -r 11025 -b 16 -c 1 "$home/user.wav" synth 1 sine 700 pad 0.3 0.5 norm -6
"$station" --headless --simulate --rx-file "$home/user.wav" --run-seconds 9 \
  2>"$home/second.err" || fail "second run"
timeline=$data/SimulatedTransmitter-ptt.txt
wav=$data/SimulatedTransmitter.wav
grep -qF "transmitted audio goes to $wav" "$home/second.err" ||
  fail "the terminal does not say where the transmitted audio goes"
grep -q "^status   mode: Repeater$" "$home/second.err" ||
  fail "the terminal does not show the mode"
[ "$(grep -c $'\tkey\t' "$timeline")" = 1 ] || fail "not one key-up: $(cat "$timeline")"
[ "$(grep -c $'\tunkey\t' "$timeline")" = 1 ] || fail "not one unkey: $(cat "$timeline")"
# The file holds the keyed time only (about 6 s), not the whole run.
seconds=$(sox --i -D "$wav")
awk -v s="$seconds" 'BEGIN { exit !(s > 5 && s < 8) }' || fail "transmitter file of $seconds s"
# The web control page of the running station: its JSON status under the
# owner's credentials, and no answer without them.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s/^WebServerPort = .*/WebServerPort = $port/; s/^WebUsername = .*/WebUsername = \"owner\"/;
        s/^WebPassword = .*/WebPassword = \"secret\"/" "$settings"
"$station" --headless --simulate --run-seconds 60 2>"$home/web.err" &
pid=$!
status=""
for _ in $(seq 100); do
  status=$(python3 - "$port" <<'PY' 2>/dev/null
import base64, sys, urllib.request
request = urllib.request.Request("http://127.0.0.1:%s/status.json" % sys.argv[1])
request.add_header("Authorization", "Basic " + base64.b64encode(b"owner:secret").decode())
print(urllib.request.urlopen(request, timeout=5).read().decode())
PY
  ) && break
  sleep 0.2
done
refused=$(python3 -c 'import sys, urllib.request, urllib.error
try:
    urllib.request.urlopen("http://127.0.0.1:%s/status.json" % sys.argv[1], timeout=5)
    print("served")
except urllib.error.HTTPError as e:
    print(e.code)' "$port")
kill -TERM "$pid"
wait "$pid" || fail "station with its web page exited $? on SIGTERM"
grep -q '"callsign": "N0CALL"' <<<"$status" || fail "no status from the web page: $status $(cat "$home/web.err")"
grep -q '"mode": "Repeater"' <<<"$status" || fail "wrong mode on the web page: $status"
[ "$refused" = 401 ] || fail "the status was answered without credentials: $refused"
grep -q "Web server started on port $port" "$home/web.err" || fail "no word of the web server"

echo "headless smoke test passed"
