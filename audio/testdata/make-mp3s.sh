#!/usr/bin/env bash
# Makes the small MP3 files the player tests read (needs sox and lame).
# Each holds a known stretch of audio, so that a test can tell whether it
# was decoded whole: tone, silence and noise parts make a variable-bitrate
# encoder change its frame size.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 1 s of 1 kHz at half scale, 1.2 s of silence, 0.8 s of noise: 3 s.
sox -n -r 44100 -c 1 -b 16 "$tmp/a.wav" synth 1 sine 1000 vol 0.5
sox -n -r 44100 -c 1 -b 16 "$tmp/b.wav" trim 0 1.2
sox -n -r 44100 -c 1 -b 16 "$tmp/c.wav" synth 0.8 whitenoise vol 0.5
sox "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav" "$tmp/mix44.wav"
sox "$tmp/mix44.wav" -c 2 "$tmp/mix44s.wav"
sox "$tmp/mix44.wav" -r 22050 "$tmp/mix22.wav"
sox "$tmp/mix44.wav" -r 8000 "$tmp/mix8.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/tone1s.wav" synth 1 sine 440 vol 0.5

lame="lame --quiet --noreplaygain"
$lame -b 64 -m m "$tmp/mix44.wav" cbr64-44100-mono.mp3
$lame -V 4 -m j "$tmp/mix44s.wav" vbr-44100-stereo.mp3
$lame -b 320 "$tmp/tone1s.wav" cbr320-44100-stereo.mp3
$lame -b 32 -m m --tt "Tarnhollow test" --ta "Bellwarden" --add-id3v2 --pad-id3v2-size 1000 \
  "$tmp/mix22.wav" id3-cbr32-22050-mono.mp3
$lame -b 32 -m m "$tmp/mix22.wav" cbr32-22050-mono.mp3
$lame -b 16 -m m "$tmp/mix8.wav" cbr16-8000-mono.mp3
# Cut off in the middle of a frame.
head -c 6001 cbr64-44100-mono.mp3 > truncated-cbr64.mp3
