#!/usr/bin/env bash
# The running station's own CPU time, end to end: tarnhollow --headless
# as a user runs it, on the simulated radio or on a sound device, its
# process CPU time (every thread, from /proc/PID/task/*/schedstat, in ns)
# over a measured stretch after it has settled, as a share of one core.
#
#   bench/station-cpu.sh TARNHOLLOW [--seconds N] [--rate HZ] [--pulse]
#
# Two runs, each in a scratch home with a Repeater at --rate (22050 Hz):
#   idle       the receiver hears silence
#   repeating  the receiver hears a user the whole time: speech with
#              touch-tone keys, carrier from the audio (VOX)
# --pulse runs both on the ALSA "pulse" device of a private PulseAudio
# daemon with a null sink (scripts/pulse-session.sh) instead of the
# simulated radio.
set -euo pipefail
station=${1:?usage: station-cpu.sh TARNHOLLOW [--seconds N] [--rate HZ] [--pulse]}
shift
seconds=60 rate=22050 pulse=0
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --pulse) pulse=1; shift ;;
    *) echo "station-cpu.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
cleanup() {
  [ "$pulse" = 1 ] && pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$pulse" = 1 ]; then
  # shellcheck source=../scripts/pulse-session.sh
  source "$here/scripts/pulse-session.sh"
  pulse_start
  [ -n "${BW_PULSE_SINK:-}" ] || { echo "station-cpu.sh: no PulseAudio daemon" >&2; exit 1; }
fi

# A user for as long as the run lasts: the demonstration's speech and
# keys, over and over, each followed by 1.5 s of quiet in which the carrier
# drops (so that the receiver never times out) and the tail holds the
# transmitter.
total=$((seconds + 20))
sox "$here/resources/demo/demo.wav" "$work/once.wav" trim 0.5 6.3 pad 0 1.5
copies=$((total / 8 + 1))
sox $(for _ in $(seq $copies); do echo "$work/once.wav"; done) -r "$rate" "$work/user.wav"
sox -n -r "$rate" -b 16 -c 1 "$work/silence.wav" trim 0 1

cpu_ns() {  # every thread of process $1
  local sum=0 t
  for t in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$t" 2>/dev/null || continue
    sum=$((sum + ns))
  done
  echo "$sum"
}

# measure NAME RX.wav: one run; prints the share of one core.
measure() {
  local name=$1 rx=$2 home=$work/$1
  mkdir -p "$home/config/Quillmoor/Tarnhollow"
  local device_id=0 extra=(--simulate --rx-file "$rx")
  if [ "$pulse" = 1 ]; then
    # The pulse device's number in the station's list; the player plays
    # the user into the null sink, whose monitor the station records.
    device_id=$("$(dirname "$station")/tarnhollow-tool" devices |
      awk -F'\t' '$2 == "pulse" { print $1 + 0; exit }')
    [ -n "$device_id" ] || { echo "station-cpu.sh: no ALSA pulse device" >&2; exit 1; }
    extra=()
  fi
  cat >"$home/config/Quillmoor/Tarnhollow/settings.conf" <<SETTINGS
ConfigVer = 2
Callsign = "N0CALL"
RepeaterMode = 1
Simplex = 0
TXControl = 0
SampleRate = $rate
RXAudioDevice = $device_id
TXAudioDevice = $device_id
SETTINGS
  local player=""
  if [ "$pulse" = 1 ]; then
    paplay --device="$BW_PULSE_SINK" "$rx" 2>/dev/null &
    player=$!
  fi
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    "$station" --headless "${extra[@]}" --run-seconds $((seconds + 15)) \
    2>"$home/log" &
  local pid=$!
  sleep 5  # start-up and the first transmission are not measured
  local start end
  start=$(cpu_ns "$pid")
  sleep "$seconds"
  end=$(cpu_ns "$pid")
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  awk -v a="$start" -v b="$end" -v s="$seconds" -v n="$name" \
    'BEGIN { printf "%-10s %8.1f ms CPU in %d s: %.3f %% of one core\n", n, (b - a) / 1e6, s, (b - a) / 1e7 / s }'
  if [ "$pulse" = 0 ]; then
    echo "           key-ups: $(grep -c $'\tkey' "$home/data/Quillmoor/Tarnhollow/SimulatedTransmitter-ptt.txt" 2>/dev/null || true)"
  fi
}

echo "tarnhollow --headless at $rate Hz, $( [ "$pulse" = 1 ] && echo "ALSA pulse (null sink)" || echo "simulated radio" ), ${seconds} s each:"
measure idle "$work/silence.wav"
measure repeating "$work/user.wav"
