#!/usr/bin/env bash
# Compares our two DTMF decoders with SpanDSP's receiver and multimon-ng's
# on the generated corpus, on speech rendered with espeak-ng and on recorded
# speech and music from Debian's packages (talk-off), and writes the tables
# in Markdown. Not part of the test suite.
#
# The recorded corpus: the telephone prompts of asterisk-core-sounds-en-wav,
# -es-wav, -fr-wav, -ru-wav and asterisk-prompt-it-menardi-wav (five
# speakers, read by people; beeps and tone files left out), and the music
# of singularity-music, drascula-music and asterisk-moh-opsound-wav. Missing
# packages are left out of the run.
#
#   bench/dtmf/compare.sh [BUILD_DIR] [--update-doc]
#
# BUILD_DIR defaults to build-dtmf beside this tree; it is configured if it
# is not yet. The tables go to BUILD_DIR/bench/dtmf/report.md; with
# --update-doc they also replace the generated part of the "DTMF decoder"
# section of docs/performance.md (between its two dtmf-compare marks).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build-dtmf"
update_doc=0
for arg in "$@"; do
  case "$arg" in
    --update-doc) update_doc=1 ;;
    -*) echo "usage: $0 [BUILD_DIR] [--update-doc]" >&2; exit 2 ;;
    *) build=$(realpath -m "$arg") ;;
  esac
done
for tool in espeak-ng sox multimon-ng; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DBW_BENCH=ON >/dev/null
cmake --build "$build" --target dtmf-compare
compare="$build/bench/dtmf/dtmf-compare"
[ -x "$compare" ] || { echo "$0: dtmf-compare was not built (no SpanDSP?)" >&2; exit 1; }

# Speech for talk-off: voice, words per minute, pitch (0-99).
voices=(
  "en-us+m1 175 50"
  "en-us+f2 175 60"
  "en+f4 130 80"
  "en+m3 230 40"
  "en-us+f5 200 99"
  "de+m2 160 50"
  "fr+f3 170 70"
  "es+m4 190 45"
)
speech="$build/bench/dtmf/speech"
stamp=$( (cat "$here/talkoff.txt"; printf '%s\n' "${voices[@]}" 48000 44100) | sha256sum | cut -c1-16)
if [ "$(cat "$speech/stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$speech"
  mkdir -p "$speech/48000" "$speech/44100" "$speech/22050" "$speech/11025" "$speech/8000"
  n=0
  for v in "${voices[@]}"; do
    read -r voice wpm pitch <<<"$v"
    n=$((n + 1))
    name=$(printf '%02d-%s-%s' "$n" "${voice//+/-}" "$wpm")
    echo "rendering $name" >&2
    espeak-ng -v "$voice" -s "$wpm" -p "$pitch" -f "$here/talkoff.txt" -w "$speech/22050/$name.wav"
    for rate in 48000 44100 11025 8000; do
      sox -D "$speech/22050/$name.wav" -r "$rate" "$speech/$rate/$name.wav" rate -h
    done
  done
  echo "$stamp" > "$speech/stamp"
fi

# Recorded speech and music for talk-off: one file per source and rate.
sounds=/usr/share/asterisk/sounds
sources=(
  "speech-en-allison $sounds/en_US_f_Allison"
  "speech-es-allison $sounds/es_MX_f_Allison"
  "speech-fr-june $sounds/fr_CA_f_June"
  "speech-it-menardi $sounds/it_IT_f_Menardi"
  "speech-ru-ivrvoice $sounds/ru_RU_f_IvrvoiceRU"
  "music-singularity /usr/share/games/singularity/music"
  "music-drascula /usr/share/scummvm/drascula/audio"
  "music-moh /usr/share/asterisk/moh"
)
recorded="$build/bench/dtmf/recorded"
list_files() {
  find -L "$1" -type f \( -name '*.wav' -o -name '*.ogg' \) 2>/dev/null |
    grep -v -E 'beep|2tone|/silence/' | LC_ALL=C sort
}
stamp=$( (for s in "${sources[@]}"; do list_files "${s#* }"; done; echo 48000 44100) | sha256sum | cut -c1-16)
if [ "$(cat "$recorded/stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$recorded"
  mkdir -p "$recorded/48000" "$recorded/44100" "$recorded/22050" "$recorded/11025" "$recorded/8000"
  for s in "${sources[@]}"; do
    read -r name dir <<<"$s"
    files=$(list_files "$dir")
    [ -n "$files" ] || { echo "no $dir: $name left out" >&2; continue; }
    echo "preparing $name" >&2
    # 44100 and 48000 Hz for the columns that convert a card's rate.
    for rate in 48000 44100 22050 11025 8000; do
      raw="$recorded/$rate/$name.raw"
      while read -r f; do
        sox -D "$f" -t raw -e signed -b 16 -c 1 -r "$rate" - remix - rate -h 2>/dev/null
      done <<<"$files" > "$raw"
      sox -t raw -e signed -b 16 -c 1 -r "$rate" "$raw" "$recorded/$rate/$name.wav"
      rm -f "$raw"
    done
  done
  echo "$stamp" > "$recorded/stamp"
fi

report="$build/bench/dtmf/report.md"
"$compare" --speech "$speech" --recorded "$recorded" > "$report.tmp"
mv "$report.tmp" "$report"
echo "tables written to $report" >&2

if [ "$update_doc" = 1 ]; then
  doc="$root/docs/performance.md"
  begin='<!-- dtmf-compare: begin -->'
  end='<!-- dtmf-compare: end -->'
  grep -qF "$begin" "$doc" && grep -qF "$end" "$doc" ||
    { echo "$0: $doc lacks the dtmf-compare marks" >&2; exit 1; }
  awk -v begin="$begin" -v end="$end" -v report="$report" '
    $0 == begin { print; while ((getline line < report) > 0) print line; skipping = 1; next }
    $0 == end { skipping = 0 }
    !skipping { print }
  ' "$doc" > "$doc.tmp"
  mv "$doc.tmp" "$doc"
  echo "updated $doc" >&2
fi
