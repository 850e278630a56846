// RepeaterState: every piece of the repeater controller's state, in one
// place. Ticks are the loop's wrapping millisecond counter (compare with
// unsigned differences); clock values are wall-clock seconds, 0 = never.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>

#include "audio/AudioChannels.h"
#include "audio/MeasureBlock.h"

namespace bw {

struct RepeaterState {
  bool transmitter_enabled = true;  // keying is allowed
  bool keyed = false;               // the PTT line is on
  std::time_t last_key_up = 0;
  std::time_t last_id = 0;
  bool activity_since_id = false;  // set by carrier changes and outputs
  std::array<bool, kChannelCount> channel_busy{};
  bool repeat_request = false;  // duplex repeater: the receiver is on the air
  bool carrier = false;         // the receiver is active
  bool tail_active = false;     // the tail keeps the transmitter keyed
  bool tail_running = false;    // a tail is being timed from tail_start
  uint32_t tail_start = 0;
  bool timed_out = false;  // a receiver time-out is in force
  uint32_t carrier_start = 0;
  bool vox_heard = false;  // some block was ever above VoxLevel
  uint32_t vox_last_above = 0;
  bool ever_unkeyed = false;  // no thump window before the first unkey
  uint32_t unkey_time = 0;
  bool recorder_busy = false;     // the transmit mixer is being recorded
  BlockStats receiver_levels;     // of the last receiver block
  int receiver_line_state = 2;    // last mute given to the line; 2 = none yet
  bool software_rx_path = false;  // no receiver line: RX through the mixer
};

}  // namespace bw
