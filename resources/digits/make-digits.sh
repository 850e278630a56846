#!/usr/bin/env bash
# Makes the spoken-digit recording that the telephone-number read-back
# cuts its words from: digits.wav, 8-bit unsigned mono PCM at 11025 Hz
# (an 18-byte format chunk, a "fact" chunk, then the samples), and
# digits.txt, one "label,start,end" line per clip (milliseconds from the
# start of the samples), lines ended by CR LF, then an empty line.
#
# The labels "0" to "9" are the digits as said inside a number (the voice
# stays up, as before a comma); "0." to "9." are the falling forms said
# at the end of a group or of the number. Every clip is trimmed to its
# sound, given a short lead-in and a pause after it, and padded to a
# multiple of 40 ms, so that each label's start and end fall on whole
# samples (40 ms = 441 samples). One gain is applied to all clips, so the
# digits are equally loud.
#
# Needs espeak-ng and sox. Writes into the folder given, or beside this
# script. Running it again gives the same files.
#
#   resources/digits/make-digits.sh [OUT_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
voice=${DIGIT_VOICE:-en-us}
words_per_minute=150
rate=11025
lead_in=0.02      # seconds of silence before each word
pause_after=0.10  # seconds of silence after each word, at least
step=441          # samples in 40 ms at 11025 Hz

for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null ||
    { echo "make-digits.sh: $tool is not installed" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=(zero one two three four five six seven eight nine)
labels=()
clips=()

# One clip: the word as espeak-ng says it in `text`, trimmed, framed by
# silence, at 11025 Hz in 16 bits (the 8-bit step comes once, at the end).
make_clip() {
  local label=$1 text=$2 file=$3
  espeak-ng -v "$voice" -s "$words_per_minute" -w "$work/said.wav" "$text"
  sox -R -D "$work/said.wav" -r "$rate" -b 16 "$work/trimmed.wav" \
    silence 1 0.005 0.3% reverse silence 1 0.005 0.3% reverse \
    pad "$lead_in" "$pause_after"
  local samples padded
  samples=$(sox --i -s "$work/trimmed.wav")
  padded=$(( (samples + step - 1) / step * step ))
  sox -R -D "$work/trimmed.wav" -t raw -e signed -b 16 "$file" \
    pad 0 "$((padded - samples))s"
  labels+=("$label")
  clips+=("$file")
}

for d in 0 1 2 3 4 5 6 7 8 9; do
  make_clip "$d" "${names[$d]}," "$work/plain$d.raw"
done
for d in 0 1 2 3 4 5 6 7 8 9; do
  make_clip "$d." "${names[$d]}." "$work/final$d.raw"
done

# The labels: start and end of each clip in ms. Every clip is a whole
# number of 40 ms steps, so the ms values are exact.
: >"$work/digits.txt"
start_samples=0
for i in "${!clips[@]}"; do
  bytes=$(stat -c %s "${clips[$i]}")
  end_samples=$((start_samples + bytes / 2))
  printf '%s,%d,%d\r\n' "${labels[$i]}" \
    $((start_samples * 40 / step)) $((end_samples * 40 / step)) >>"$work/digits.txt"
  start_samples=$end_samples
done
printf '\r\n' >>"$work/digits.txt"

# All clips in order, one gain for all (peak at -1 dBFS), then 8 bits
# without dither, so the pauses stay true silence.
cat "${clips[@]}" >"$work/all.raw"
sox -R -D -t raw -r "$rate" -e signed -b 16 -c 1 "$work/all.raw" \
  -t raw -e unsigned -b 8 "$work/all8.raw" gain -n -1
data_bytes=$(stat -c %s "$work/all8.raw")
[ "$data_bytes" -eq "$start_samples" ] ||
  { echo "make-digits.sh: $data_bytes samples, expected $start_samples" >&2; exit 1; }

# The RIFF file, written field by field: RIFF, WAVE, "fmt " (18 bytes:
# PCM, 1 channel, 11025 Hz, 11025 bytes/s, align 1, 8 bits, extra 0),
# "fact" (the sample count), "data", and a pad byte when the data is odd.
le16() { printf '%b' "$(printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
pad=$((data_bytes % 2))
{
  printf 'RIFF'; le32 $((4 + 8 + 18 + 8 + 4 + 8 + data_bytes + pad))
  printf 'WAVE'
  printf 'fmt '; le32 18
  le16 1; le16 1; le32 "$rate"; le32 "$rate"; le16 1; le16 8; le16 0
  printf 'fact'; le32 4; le32 "$data_bytes"
  printf 'data'; le32 "$data_bytes"
  cat "$work/all8.raw"
  [ "$pad" -eq 0 ] || printf '\x80'
} >"$work/digits.wav"

mv "$work/digits.wav" "$out/digits.wav"
mv "$work/digits.txt" "$out/digits.txt"
echo "digits.wav: $data_bytes samples, $((data_bytes * 1000 / rate)) ms, ${#labels[@]} clips"
