#!/usr/bin/env bash
# tarnhollow-tool dryrun as a user runs it: bad arguments and bad input
# give a clear error, a non-zero exit and no output files; a good run
# writes its five files and touches nothing of the user's.
set -euo pipefail
tool=${1:?usage: dryrun-test.sh TARNHOLLOW_TOOL}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'ConfigVer = 2\nCallsign = "N0CALL"\nRepeaterMode = 1\nSimplex = 0\nRXControl = 1\n' \
  >"$work/settings.conf"
sox -n -r 8000 -b 16 -c 1 "$work/rx.wav" synth 1 sine 300 pad 1 1
printf '# a user\n1.5 on\n2.5 off\n' >"$work/carrier.txt"
printf '1.5 on\n2.5 of\n' >"$work/bad-carrier.txt"

# expect_failure CODE TEXT ARGS...: exits CODE, says TEXT, writes nothing.
expect_failure() {
  local code=$1 text=$2
  shift 2
  rm -rf "$work/out"
  set +e
  "$tool" dryrun "$@" 2>"$work/err"
  local rc=$?
  set -e
  [ "$rc" -eq "$code" ] || fail "$* exited $rc, not $code"
  grep -qF -- "$text" "$work/err" || fail "$* said: $(cat "$work/err")"
  [ -z "$(ls -A "$work/out" 2>/dev/null)" ] || fail "$* wrote $(ls -A "$work/out")"
}
expect_failure 2 "expected one recording" --settings "$work/settings.conf" --out "$work/out"
expect_failure 2 "--settings and --out" "$work/rx.wav" --out "$work/out"
expect_failure 2 "--seconds must be" "$work/rx.wav" --settings "$work/settings.conf" \
  --out "$work/out" --seconds 0
expect_failure 1 "Line 2 of the carrier file" "$work/rx.wav" \
  --settings "$work/settings.conf" --out "$work/out" --carrier "$work/bad-carrier.txt"
expect_failure 1 "Cannot read the file" "$work/rx.wav" \
  --settings "$work/settings.conf" --out "$work/out" --carrier "$work/none.txt"
expect_failure 1 "Cannot read the settings file" "$work/rx.wav" \
  --settings "$work/none.conf" --out "$work/out"

"$tool" dryrun "$work/rx.wav" --settings "$work/settings.conf" --out "$work/out" \
  --carrier "$work/carrier.txt" --seconds 20 --start 1700000000 >"$work/said" ||
  fail "a good run failed"
grep -q "20 s of station time, 1 key-up;" "$work/said" || fail "the run said: $(cat "$work/said")"
for f in transmitter.wav ptt.txt log.txt settings.conf; do
  [ -s "$work/out/$f" ] || fail "no $f"
done
# ... and the event file as saved at the end, nothing else.
others=$(ls -A "$work/out" | grep -vxE 'transmitter.wav|ptt.txt|log.txt|settings.conf|Events.dat' || true)
[ -z "$others" ] || fail "other files: $others"
head -1 "$work/out/ptt.txt" | grep -qE '^1\.[5-9][0-9]{2}	key$' || fail "ptt: $(cat "$work/out/ptt.txt")"
[ "$(sox --i -s "$work/out/transmitter.wav")" = 220500 ] || fail "not 20 s at 11025 Hz"
[ ! -e "$HOME" ] || fail "the run touched the home folder"
echo "dryrun test passed"
