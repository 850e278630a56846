#!/usr/bin/env bash
# The programs refuse a FIFO (or any file that is not a regular file) where
# they read or write a file, at once and with a message that names it,
# instead of hanging in its open; and the station refuses to transmit into
# the recording its receiver is to play, also through a link.
# usage: file-refusal-test.sh TARNHOLLOW TARNHOLLOW_TOOL
set -uo pipefail
station=${1:?usage: file-refusal-test.sh TARNHOLLOW TARNHOLLOW_TOOL}
tool=${2:?usage: file-refusal-test.sh TARNHOLLOW TARNHOLLOW_TOOL}
work=$(mktemp -d /tmp/bw-refusal.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkfifo "$work/fifo"
failed=0

# expect WHAT WORDS COMMAND...: the command ends within 20 s with a non-zero
# exit and prints WORDS.
expect() {
  local what=$1 words=$2
  shift 2
  local out rc
  out=$(timeout 20 "$@" 2>&1)
  rc=$?
  if [ $rc -eq 124 ]; then
    echo "FAIL: $what: still waiting after 20 s"
    failed=1
  elif [ $rc -eq 0 ]; then
    echo "FAIL: $what: exit 0"
    failed=1
  elif ! grep -qF -- "$words" <<<"$out"; then
    echo "FAIL: $what: no \"$words\" in: $out"
    failed=1
  fi
}

expect "dtmf reads a FIFO" "not a regular file" "$tool" dtmf "$work/fifo"
expect "events reads a FIFO" "not a regular file" "$tool" events "$work/fifo"
expect "cw writes a FIFO" "not a regular file" "$tool" cw TEST "$work/fifo"
expect "tone writes a FIFO" "not a regular file" "$tool" tone 500 100 "$work/fifo"
expect "the receiver's recording is a FIFO" "--rx-file $work/fifo" \
  "$station" --headless --callsign N0CALL --rx-file "$work/fifo" --run-seconds 1
expect "the transmitter's file is a FIFO" "cannot write $work/fifo" \
  "$station" --headless --callsign N0CALL --tx-file "$work/fifo" --run-seconds 1
expect "the receiver's recording does not exist" "No such file" \
  "$station" --headless --callsign N0CALL --rx-file "$work/nope.wav" --run-seconds 1

"$tool" tone 500 1000 "$work/rx.wav" >/dev/null || { echo "FAIL: tone"; exit 1; }
ln -s "$work/rx.wav" "$work/link.wav"
before=$(cksum <"$work/rx.wav")
expect "the same file twice" "the same file" \
  "$station" --headless --callsign N0CALL --tx-file "$work/rx.wav" \
  --rx-file "$work/rx.wav" --run-seconds 1
expect "the same file through a link" "the same file" \
  "$station" --headless --callsign N0CALL --tx-file "$work/link.wav" \
  --rx-file "$work/rx.wav" --run-seconds 1
[ "$(cksum <"$work/rx.wav")" = "$before" ] || {
  echo "FAIL: the receiver's recording was changed"
  failed=1
}
exit $failed
