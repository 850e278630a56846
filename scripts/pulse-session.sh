# Sourced by the test scripts: a private PulseAudio daemon with one null
# sink ("bw_test") whose monitor source gives back what was played. ALSA
# programs reach it through the "pulse" ALSA device.
pulse_start() {
  if ! command -v pulseaudio >/dev/null; then
    echo "pulse-session: pulseaudio is not installed; ALSA tests will skip" >&2
    return 0
  fi
  BW_PULSE_DIR=$(mktemp -d /tmp/bw-pulse.XXXXXX)
  export XDG_RUNTIME_DIR=$BW_PULSE_DIR PULSE_RUNTIME_PATH=$BW_PULSE_DIR
  export PULSE_SERVER=unix:$BW_PULSE_DIR/native
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --log-target=file:$BW_PULSE_DIR/log \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$BW_PULSE_DIR/native" \
    -L "module-null-sink sink_name=bw_test rate=48000 channels=1" \
    -L "module-always-sink" >/dev/null 2>&1 &
  BW_PULSE_PID=$!
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  if pactl info >/dev/null 2>&1; then
    pactl set-default-sink bw_test
    pactl set-default-source bw_test.monitor
    export BW_PULSE_SINK=bw_test
  else
    echo "pulse-session: the daemon did not start; ALSA tests will skip" >&2
    cat "$BW_PULSE_DIR/log" >&2 || true
  fi
}

pulse_stop() {
  [ -n "${BW_PULSE_PID:-}" ] && kill "$BW_PULSE_PID" 2>/dev/null && wait "$BW_PULSE_PID" 2>/dev/null
  [ -n "${BW_PULSE_DIR:-}" ] && rm -rf "$BW_PULSE_DIR"
  return 0
}
