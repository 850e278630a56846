#!/usr/bin/env bash
# Makes the station's default signal files: 16-bit mono PCM WAV at
# 11025 Hz, short, with 5 ms fades so that nothing clicks on the air.
#   confirmup.wav    "Command Received Up": three rising beeps
#   confirmdown.wav  "Command Received Down": three falling beeps
#   stuttertone.wav  "Autopatch Connecting": stutter dial tone, 350 + 440 Hz
#   ringin.wav       "Autopatch Ring": one ring-back burst, 440 + 480 Hz, 2 s
#   dialtone.wav     "Autopatch Opened": dial tone, 350 + 440 Hz, 2 s
# Needs sox. Run it in this folder: ./make-sounds.sh
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fmt=(-D -r 11025 -c 1 -b 16 -e signed-integer)

# tone NAME SECONDS FREQ [FREQ2]: one piece, faded in and out.
tone() {
  local name=$1 seconds=$2 f1=$3 f2=${4:-}
  if [ -n "$f2" ]; then
    # Two channels of one tone each, averaged into one.
    sox -D -r 11025 -c 2 -n "${fmt[@]}" "$tmp/$name.wav" synth "$seconds" sine "$f1" sine "$f2" \
      remix 1v0.5,2v0.5 vol 0.5 fade 0.005 "$seconds" 0.005
  else
    sox "${fmt[@]}" -n "$tmp/$name.wav" synth "$seconds" sine "$f1" vol 0.5 \
      fade 0.005 "$seconds" 0.005
  fi
}
gap() { sox "${fmt[@]}" -n "$tmp/$1.wav" trim 0 "$2"; }

tone b1 0.07 660
tone b2 0.07 880
tone b3 0.07 1100
gap g30 0.03
sox "${fmt[@]}" "$tmp/b1.wav" "$tmp/g30.wav" "$tmp/b2.wav" "$tmp/g30.wav" "$tmp/b3.wav" confirmup.wav
sox "${fmt[@]}" "$tmp/b3.wav" "$tmp/g30.wav" "$tmp/b2.wav" "$tmp/g30.wav" "$tmp/b1.wav" confirmdown.wav

tone dial 2 350 440
cp "$tmp/dial.wav" dialtone.wav

tone stutter 0.1 350 440
gap g100 0.1
tone steady 0.5 350 440
parts=()
for _ in 1 2 3 4 5 6; do parts+=("$tmp/stutter.wav" "$tmp/g100.wav"); done
sox "${fmt[@]}" "${parts[@]}" "$tmp/steady.wav" stuttertone.wav

tone ring 2 440 480
cp "$tmp/ring.wav" ringin.wav
