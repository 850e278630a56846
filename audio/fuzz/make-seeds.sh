#!/usr/bin/env bash
# Makes the seed files of the sound-file fuzz target: small files of the
# kinds the players read (needs sox; the MP3 seeds are cut from the test
# files in ../testdata).
set -euo pipefail
cd "$(dirname "$0")"
out=seeds
rm -rf "$out" && mkdir -p "$out"
tone() { sox -n -r "$1" -c "$2" "${@:4}" "$out/$3" synth 0.02 sine 700 vol 0.5; }
tone 11025 1 pcm16-mono.wav -b 16
tone 8000 1 pcm8-mono.wav -b 8
tone 22050 2 pcm16-stereo.wav -b 16
tone 16000 1 float-mono.wav -e floating-point -b 32
tone 11025 1 ima-adpcm.wav -e ima-adpcm
tone 8000 1 ms-adpcm.wav -e ms-adpcm
tone 8000 1 ulaw.wav -e u-law
tone 8000 1 gsm.wav -e gsm-full-rate
tone 11025 1 flac.flac -b 16
head -c 1500 ../testdata/cbr16-8000-mono.mp3 > "$out/mpeg25.mp3"
head -c 2200 ../testdata/cbr32-22050-mono.mp3 > "$out/mpeg2.mp3"
head -c 3000 ../testdata/cbr64-44100-mono.mp3 > "$out/mpeg1.mp3"
head -c 2600 ../testdata/id3-cbr32-22050-mono.mp3 > "$out/id3.mp3"
head -c 3000 ../testdata/vbr-44100-stereo.mp3 > "$out/vbr.mp3"
