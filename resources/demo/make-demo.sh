#!/usr/bin/env bash
# Makes the demonstration recording that the station's simulated receiver
# plays when no callsign is stored: demo.wav, 16-bit mono PCM at 8000 Hz.
# A station keys up, speaks, keys the touch-tone keys 1, 2 and 3, and
# unkeys: half a second of silence, the speech, the keys (150 ms each with
# 100 ms between them), then a second of silence.
#
# The speech is espeak-ng's; each key is the sum of its two tones from the
# station's own tone generator (tarnhollow-tool tone). Needs espeak-ng, sox
# and tarnhollow-tool (its path as the first argument, or on PATH).
# Writes beside this script, or into the folder given second. Running it
# again gives the same file.
#
#   resources/demo/make-demo.sh [TARNHOLLOW_TOOL [OUT_DIR]]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-tarnhollow-tool}
out=${2:-$here}
rate=8000
text="Kilo one alpha bravo charlie, testing the repeater. One, two, three."

for t in espeak-ng sox "$tool"; do
  command -v "$t" >/dev/null || { echo "make-demo.sh: $t is not found" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fmt=(-r "$rate" -c 1 -b 16 -e signed-integer)

espeak-ng -v en-us -s 160 -w "$work/said.wav" "$text"
sox -R -D "$work/said.wav" "${fmt[@]}" "$work/speech.wav" \
  silence 1 0.005 0.3% reverse silence 1 0.005 0.3% reverse norm -3

# key NAME LOW HIGH: the key's two tones, each at half amplitude.
key() {
  "$tool" tone "$2" 150 "$work/lo.wav" --rate "$rate"
  "$tool" tone "$3" 150 "$work/hi.wav" --rate "$rate"
  sox -R -D -m "$work/lo.wav" "$work/hi.wav" "${fmt[@]}" "$work/$1.wav" vol 0.7
}
key k1 697 1209
key k2 697 1336
key k3 697 1477
gap() { sox -R -D -n "${fmt[@]}" "$work/$1.wav" trim 0 "$2"; }
gap lead 0.5
gap between 0.1
gap before 0.3
gap after 1.0

sox -R -D "$work/lead.wav" "$work/speech.wav" "$work/before.wav" \
  "$work/k1.wav" "$work/between.wav" "$work/k2.wav" "$work/between.wav" \
  "$work/k3.wav" "$work/after.wav" "${fmt[@]}" "$out/demo.wav"
echo "wrote $out/demo.wav ($(sox --i -D "$out/demo.wav") s)"
