// OutputMixer sums up to six channels of 16-bit mono PCM into the blocks of
// one wave-output device. The transmit mixer (id 0) mixes all six channels
// and keeps exactly N blocks queued at the device, silence included; every
// buffer the device returns triggers one mix pass that refills it. The
// telephone mixer (id 1) runs in direct mode: each Write goes to the
// device as it is, whatever the channel.
//
// A source writes into its channel from its own thread; Write returns the
// bytes taken, 0 meaning "full, wait 50 ms and retry". The end-of-stream
// mark makes the next pass post WM_CHANNEL_DONE (channel, mixer id).
//
// Threads: Write, ResetChannel and PendingBytes may be called from any
// thread; each channel has a lock of its own, and a mix pass holds all six
// while it mixes, so a writer sees the ring either before or after a pass.
// Everything else, and OnBufferDone, runs on the loop's (main) thread.
// Lifetime: `loop` and `log` are borrowed and must outlive the mixer.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "audio/AudioChannels.h"
#include "audio/AutoGainControl.h"
#include "audio/MixerBufferId.h"
#include "audio/RateConverter.h"
#include "audio/WavRecorder.h"
#include "platform/wave/WaveOutDevice.h"

namespace bw {

class ActivityLog;
class MessageLoop;

class OutputMixer {
 public:
  // Makes the device for a device number; nullptr when there is none.
  using DeviceFactory =
      std::function<std::unique_ptr<WaveOutDevice>(int device_id)>;

  OutputMixer(int mixer_id, bool direct, MessageLoop& loop, ActivityLog& log,
              DeviceFactory factory);
  ~OutputMixer();
  OutputMixer(const OutputMixer&) = delete;
  OutputMixer& operator=(const OutputMixer&) = delete;

  // Opens device `device_id` (-1 keeps the previous one) for blocks at
  // `sample_rate` with max(3, `buffers`) slots (10 in direct mode), the
  // device running `device_format` (nullptr: the block format). Returns 1
  // when already running (nothing changes), else 0; IsRunning tells whether
  // it started. A device that cannot open is logged ("Cannot start output
  // audio mixer (%1)") and the mixer shuts down.
  int Open(int device_id, int sample_rate, int buffers,
           const WaveFormat* device_format = nullptr);
  // Stops mixing, returns every device buffer (with `no_reset`, only once
  // the queued audio has played out, at most 5 s), closes the device and
  // any recording, frees the channels and posts WM_CHANNEL_DONE (6, mixer
  // id). Dispatches MM_WOM_DONE meanwhile, so the loop's handler must keep
  // routing them here. Harmless when stopped (it still posts).
  void Shutdown(bool no_reset = false);

  // Queues up to `length` bytes for `channel` (0..5) and returns how many
  // were taken: 0 means the ring is full. An idle channel starts one slot
  // behind the reader (heard after N - 1 passes) unless `restart` asks for
  // the next pass. Null data or length 0 only sets the end-of-stream flag.
  // Every call sets the channel's end-of-stream flag to `end_of_stream`;
  // `notify` posts WM_AUDIO_PAUSE. A stopped mixer takes everything and
  // plays nothing.
  int Write(int channel, bool restart, const std::byte* data, int length,
            bool end_of_stream, bool notify);
  // Empties `channel`, or all six for -1, posting WM_CHANNEL_DONE for each.
  // Other channel numbers are ignored.
  void ResetChannel(int channel);
  // Channels outside 0..5 are ignored.
  void SetChannelGain(int channel, double factor);
  double ChannelGain(int channel) const;
  // Queued bytes of the channel; 0 outside 0..5.
  int PendingBytes(int channel);
  bool IsRunning() const { return running_; }
  void SetAgc(bool enabled) { agc_enabled_ = enabled; }
  const AutoGainControl& Agc() const { return agc_; }

  // Whether an MM_WOM_DONE's user value is one of this mixer's buffers
  // (MixerBufferId).
  bool OwnsBuffer(intptr_t user) const {
    return MixerBufferId::Of(user).mixer == mixer_id_;
  }
  // Called on the main thread for each MM_WOM_DONE whose user value
  // belongs to this mixer (OwnsBuffer).
  void OnBufferDone(intptr_t user);

  // Records what the device is sent into a WAV file; see WavRecorder.
  // A recording that reaches `max_data_bytes` (a WAV file's limit unless
  // a test asks for less) stops, with one warning in the log.
  Status StartRecording(const std::string& path,
                        uint64_t max_data_bytes = WavRecorder::kMaxDataBytes);
  void StopRecording();

  int MixerId() const { return mixer_id_; }
  int SlotCount() const { return slots_; }
  int BlockBytes() const { return block_; }
  // The format the device runs (valid while running).
  WaveFormat DeviceFormat() const;

 private:
  struct Channel {
    std::mutex mutex;
    std::vector<int16_t> ring;    // slots_ blocks of block_ bytes
    std::vector<uint8_t> filled;  // one flag per slot
    int offset = 0;               // write offset in the write slot, bytes
    int queued = 0;               // bytes
    int write_slot = 0;
    bool end_of_stream = false;
    double gain = 1.0;
  };
  struct DeviceBuffer {
    std::vector<std::byte> bytes;
    bool done = true;  // returned by the device (or never sent)
  };

  void MixPass(int buffer_index);
  // AGC, conversion, then hands the buffer to the device; records it.
  void DeviceSend(int index, std::span<int16_t> block);
  // Clears the running flag, returns (or plays out) every buffer, closes
  // converter and device, and ends any recording.
  void CloseDevice(bool no_reset);
  void FreeChannels();
  std::byte* SlotBytes(Channel& ch, int slot) {
    return reinterpret_cast<std::byte*>(ch.ring.data()) +
           static_cast<size_t>(slot) * block_;
  }

  const int mixer_id_;
  const bool direct_;
  MessageLoop& loop_;
  ActivityLog& log_;
  DeviceFactory factory_;

  int sample_rate_ = 11025;
  int slots_ = 0;  // N
  int block_ = 0;  // B, bytes
  int device_id_ = 0;
  std::array<Channel, kChannelCount> channels_;
  std::vector<DeviceBuffer> buffers_;
  std::mutex
      buffers_mutex_;  // direct mode: Write claims buffers off the main thread
  std::atomic<int> outstanding_{0};
  std::atomic<int> read_slot_{0};
  std::vector<int16_t> mix_;
  std::vector<int16_t> converted_;
  bool agc_enabled_ = false;
  AutoGainControl agc_;
  std::atomic<bool> running_{false};
  std::unique_ptr<WaveOutDevice> device_;
  std::unique_ptr<RateConverter> converter_;
  std::unique_ptr<WavRecorder> recorder_;
};

}  // namespace bw
