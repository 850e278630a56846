#!/usr/bin/env bash
# The tool's sub-commands as a station owner runs them, chained where one
# makes another's input: CW and tones played back through the announcement
# player, a touch-tone file through the decoder, speech and read-back.
set -euo pipefail
tool=${1:?usage: tool-smoke-test.sh TARNHOLLOW-TOOL}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data
fail() { echo "FAIL: $*" >&2; exit 1; }
samples() { soxi -s "$1"; }

"$tool" cw "E E" "$dir/ee.wav"
# E, gap, space, E at 20 WPM and 11025 Hz: 10 units of 689 samples.
[ "$(samples "$dir/ee.wav")" = 6890 ] || fail "cw length $(samples "$dir/ee.wav")"
"$tool" tone 500 100 "$dir/tone.wav" --rate 8000
[ "$(samples "$dir/tone.wav")" = 800 ] || fail "tone length"

# The announcement player passes a file at the station rate through whole.
"$tool" play "$dir/ee.wav" "$dir/played.wav"
cmp -s <(sox "$dir/ee.wav" -t raw -) <(sox "$dir/played.wav" -t raw -) || fail "play changed the audio"
# ... and marks the natural pause of a second of silence.
sox -n -r 11025 -b 16 -c 1 "$dir/silence.wav" trim 0 1.5
sox "$dir/ee.wav" "$dir/silence.wav" "$dir/ee.wav" "$dir/gapped.wav"
"$tool" play "$dir/gapped.wav" "$dir/gapped-out.wav" --watch > "$dir/marks.txt"
[ -s "$dir/marks.txt" ] || fail "no pause mark in a file with 1.5 s of silence"

# A key of touch-tone at 8000 Hz is heard, at the first frame that holds it.
sox -n -r 8000 -b 16 -c 1 "$dir/key.wav" synth 0.2 sine 697 sine 1209 remix 1-2 pad 0.1 0.3 norm -6
[ "$("$tool" dtmf --decoder 0 "$dir/key.wav")" = "$(printf '0.128\t1')" ] || fail "dtmf"

printf 'One sentence. Another one.\n' > "$dir/text.txt"
"$tool" speak "$dir/text.txt" "$dir/speech.wav" > "$dir/sentences.txt"
[ "$(wc -l < "$dir/sentences.txt")" = 2 ] || fail "speak: sentences $(cat "$dir/sentences.txt")"
[ "$(samples "$dir/speech.wav")" -gt 11025 ] || fail "speak: too short"

[ "$("$tool" readback 5551212 "$dir/readback.wav")" = "5 5 5. 1 2 1 2." ] || fail "readback text"
[ "$(samples "$dir/readback.wav")" -gt 0 ] || fail "readback audio"

"$tool" settings > "$dir/settings.txt"
grep -q '^SampleRate=11025$' "$dir/settings.txt" || fail "settings"

# Bad input: a clear error and a non-zero exit, never a crash.
for args in "cw" "tone x 100 $dir/t.wav" "play /nonexistent.wav $dir/o.wav" \
            "play $dir/text.txt $dir/o.wav" \
            "dtmf $dir/text.txt" "events /nonexistent.dat" "nosuchcommand" \
            "soundcard 9999" "soundcard x" "levels" "levels load $dir/l.txt" \
            "levels restore /nonexistent.txt"; do
  set +e
  # shellcheck disable=SC2086
  "$tool" $args > /dev/null 2> "$dir/err.txt"
  rc=$?
  set -e
  [ "$rc" -ne 0 ] && [ "$rc" -lt 128 ] || fail "\"$args\" exited $rc"
  [ -s "$dir/err.txt" ] || fail "\"$args\" gave no message"
done
[ ! -e "$dir/o.wav" ] || fail "play wrote an output for a file that gives no audio"

# The sound cards' levels kept and put back (where a mixer answers: the
# test command's PulseAudio daemon), restoring exactly what was saved.
if "$tool" levels save "$dir/levels.txt" > /dev/null 2>&1; then
  grep -q '^card' "$dir/levels.txt" || fail "levels save: no card in $(cat "$dir/levels.txt")"
  "$tool" levels restore "$dir/levels.txt" | grep -q '^Restored' || fail "levels restore"
fi

# A damaged MP3 is read as far as it goes, and libmpg123's own notes about
# the stream stay off the terminal.
"$tool" tone 700 2000 "$dir/long.wav" >/dev/null
lame --quiet "$dir/long.wav" "$dir/long.mp3"
{ head -c 3000 "$dir/long.mp3"; head -c 2000 /dev/urandom; } >"$dir/damaged.mp3"
"$tool" dtmf "$dir/damaged.mp3" >/dev/null 2>"$dir/err.txt" || true
! grep -q 'mpg123\|resync\|Note:' "$dir/err.txt" ||
  fail "libmpg123 printed on the terminal: $(cat "$dir/err.txt")"

# Speech that cannot start says why: an unknown voice, or a file in place
# of the speech library that is some other library.
err=$(PARLERIN_VOICE=xx-none "$tool" speak "$dir/text.txt" "$dir/o.wav" 2>&1) &&
  fail "speak with an unknown voice exited 0"
grep -q '"xx-none" is not installed' <<<"$err" || fail "unknown voice: $err"
mkdir "$dir/wrong"
cp "$tool" "$dir/wrong/"
cp "$(ldd "$tool" | awk '/libsndfile/ {print $3}')" "$dir/wrong/libparlerin.so"
err=$("$dir/wrong/$(basename "$tool")" speak "$dir/text.txt" "$dir/o.wav" 2>&1) &&
  fail "speak with a wrong library exited 0"
grep -q 'lacks the function' <<<"$err" || fail "wrong library: $err"
echo "tool smoke test passed"
