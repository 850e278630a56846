#include "audio/OutputMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/WavRecorder.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {
constexpr int kDirectSlots = 10;
constexpr uint32_t kPlayOutTimeoutMs = 5000;

// The largest magnitude of the buffer's 16-bit samples (32768 for -32768).
int Peak(std::span<const std::byte> bytes) {
  int peak = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t s;
    std::memcpy(&s, bytes.data() + i, 2);
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  return peak;
}
}  // namespace

OutputMixer::OutputMixer(int mixer_id, bool direct, MessageLoop& loop,
                         ActivityLog& log, DeviceFactory factory)
    : mixer_id_(mixer_id),
      direct_(direct),
      loop_(loop),
      log_(log),
      factory_(std::move(factory)) {}

OutputMixer::~OutputMixer() {
  // A mixer that was never opened or is already shut down has no device and empty rings, so it
  // posts no further WM_CHANNEL_DONE here.
  if (device_ || !channels_[0].ring.empty()) Shutdown();
}

WaveFormat OutputMixer::DeviceFormat() const {
  return device_ ? device_->Format() : WaveFormat{};
}

int OutputMixer::Open(int device_id, int sample_rate, int buffers,
                      const WaveFormat* device_format) {
  if (running_) return 1;
  if (device_id >= 0) device_id_ = device_id;
  slots_ = direct_ ? kDirectSlots : std::max(3, buffers);
  sample_rate_ = sample_rate;
  block_ = bw::BlockBytes(sample_rate);
  for (Channel& ch : channels_) {
    std::lock_guard lock(ch.mutex);
    ch.ring.assign(static_cast<size_t>(slots_) * block_ / 2, 0);
    ch.filled.assign(slots_, 0);
    ch.offset = ch.queued = 0;
    ch.write_slot = slots_ - 1;
    ch.end_of_stream = false;
  }
  read_slot_ = 0;
  mix_.assign(block_ / 2, 0);

  const WaveFormat block_format =
      WaveFormat::Pcm(static_cast<uint32_t>(sample_rate));
  Status opened =
      Status::Failure("kWaveDeviceNotFound", std::to_string(device_id_));
  if (sample_rate > 0) device_ = factory_(device_id_);
  if (device_) {
    opened = device_->Open(device_format ? *device_format : block_format,
                           /*allow_mapping=*/true, loop_);
  }
  if (opened.IsOk()) {
    const WaveFormat actual = device_->Format();
    if (static_cast<int>(actual.samples_per_sec) != sample_rate) {
      Result<std::unique_ptr<RateConverter>> c = RateConverter::Create(
          sample_rate, static_cast<int>(actual.samples_per_sec));
      if (c.IsOk())
        converter_ = std::move(*c);
      else
        opened = c.Error();
    }
  }
  if (!opened.IsOk()) {
    std::string text =
        FormatMessage(opened.Key(), opened.Insert(1), opened.Insert(2));
    if (text.empty()) text = FormatMessage("kUnknownWaveOutError");
    log_.LogError("kCannotStartOutputMixer", text);
    Shutdown(false);
    return 0;
  }

  const size_t device_bytes = converter_ ? 2 * converter_->MaxOutput(block_ / 2)
                                         : static_cast<size_t>(block_);
  {
    std::lock_guard lock(buffers_mutex_);
    buffers_.assign(slots_, DeviceBuffer{});
    for (DeviceBuffer& b : buffers_) b.bytes.reserve(device_bytes);
  }
  outstanding_ = 0;
  running_ = true;
  if (!direct_) {
    // Silence at first: the device always holds N blocks.
    for (int i = 0; i < slots_; ++i) {
      std::fill(mix_.begin(), mix_.end(), 0);
      DeviceSend(i, mix_);
    }
  }
  return 0;
}

int OutputMixer::Write(int channel, bool restart, const std::byte* data,
                       int length, bool end_of_stream, bool notify) {
  if (!running_) return length;
  if (direct_) {
    if (!data || length <= 0) return 0;
    if (outstanding_ >= slots_) return 0;
    const int n = std::min(length, block_) & ~1;
    std::vector<int16_t> block(n / 2);
    std::memcpy(block.data(), data, n);
    int index = -1;
    {
      std::lock_guard lock(buffers_mutex_);
      for (int i = 0; i < static_cast<int>(buffers_.size()); ++i) {
        if (buffers_[i].done) {
          index = i;
          buffers_[i].done = false;  // claimed; sent from the main thread
          break;
        }
      }
    }
    if (index < 0) return 0;
    ++outstanding_;
    loop_.PostCall([this, index, block = std::move(block)]() mutable {
      {
        std::lock_guard lock(buffers_mutex_);
        buffers_[index].done = true;  // DeviceSend claims it again
      }
      --outstanding_;
      if (running_) DeviceSend(index, block);
    });
    return n;
  }
  if (channel < 0 || channel >= kChannelCount) return 0;
  Channel& ch = channels_[channel];
  std::lock_guard lock(ch.mutex);
  if (ch.ring.empty()) return length;  // shut down meanwhile
  int written = 0;
  if (data && length > 0) {
    const int read = read_slot_;
    if (ch.queued == 0) {
      ch.write_slot = restart ? read : (read + slots_ - 1) % slots_;
      ch.offset = 0;
    } else if (ch.write_slot == read) {
      return 0;  // ring full
    }
    while (written < length) {
      const int n = std::min(length - written, block_ - ch.offset);
      std::memcpy(SlotBytes(ch, ch.write_slot) + ch.offset, data + written, n);
      ch.filled[ch.write_slot] = 1;
      ch.offset += n;
      written += n;
      if (ch.offset == block_) {
        ch.write_slot = (ch.write_slot + 1) % slots_;
        ch.offset = 0;
        if (ch.write_slot == read) break;
      }
    }
    ch.queued += written;
  }
  ch.end_of_stream = end_of_stream;
  if (notify) loop_.Post(WM_AUDIO_PAUSE, 0, mixer_id_);
  return written;
}

void OutputMixer::ResetChannel(int channel) {
  if (channel < -1 || channel >= kChannelCount) return;
  const int first = channel < 0 ? 0 : channel;
  const int last = channel < 0 ? kChannelCount - 1 : channel;
  for (int c = first; c <= last; ++c) {
    Channel& ch = channels_[c];
    {
      std::lock_guard lock(ch.mutex);
      std::fill(ch.ring.begin(), ch.ring.end(), 0);
      std::fill(ch.filled.begin(), ch.filled.end(), 0);
      ch.end_of_stream = false;
      ch.offset = 0;
      ch.queued = 0;
      // Before the first Open there are no slots, and the remainder would divide by zero.
      if (slots_ > 0) ch.write_slot = (read_slot_ + slots_ - 1) % slots_;
    }
    loop_.Post(WM_CHANNEL_DONE, static_cast<uintptr_t>(c), mixer_id_);
  }
}

void OutputMixer::SetChannelGain(int channel, double factor) {
  if (channel < 0 || channel >= kChannelCount) return;
  std::lock_guard lock(channels_[channel].mutex);
  // The gain outlasts ResetChannel, Shutdown and Open, and takes effect from the next pass.
  channels_[channel].gain = factor;
}

double OutputMixer::ChannelGain(int channel) const {
  if (channel < 0 || channel >= kChannelCount) return 0.0;
  return channels_[channel].gain;
}

int OutputMixer::PendingBytes(int channel) {
  if (channel < 0 || channel >= kChannelCount) return 0;
  std::lock_guard lock(channels_[channel].mutex);
  return channels_[channel].queued;
}

void OutputMixer::OnBufferDone(intptr_t user) {
  const int index = MixerBufferId::Of(user).index;
  {
    std::lock_guard lock(buffers_mutex_);
    if (index < 0 || index >= static_cast<int>(buffers_.size()) ||
        buffers_[index].done) {
      return;  // not ours any more (the mixer was closed meanwhile)
    }
    buffers_[index].done = true;
  }
  if (mixer_id_ == kTransmitMixer) {
    loop_.Post(WM_TX_METER, static_cast<uintptr_t>(Peak(buffers_[index].bytes)),
               agc_.GainPercent());
  }
  if (--outstanding_ == 0 && mixer_id_ == kTransmitMixer) {
    loop_.Post(WM_TX_METER, 0, agc_.GainPercent());
  }
  if (!direct_ && running_) MixPass(index);
}

void OutputMixer::MixPass(int buffer_index) {
  std::array<std::unique_lock<std::mutex>, kChannelCount> locks;
  for (int c = 0; c < kChannelCount; ++c) {
    locks[c] = std::unique_lock(channels_[c].mutex);
  }
  std::fill(mix_.begin(), mix_.end(), 0);
  const int s = read_slot_;
  const size_t samples = mix_.size();
  for (int c = 0; c < kChannelCount; ++c) {
    Channel& ch = channels_[c];
    if (ch.filled[s]) {
      int16_t* slot = ch.ring.data() + static_cast<size_t>(s) * samples;
      const double gain = ch.gain;
      for (size_t i = 0; i < samples; ++i) {
        const double sum = mix_[i] + std::trunc(slot[i] * gain);
        // Clamping after each channel makes the order matter: 30000, 10000 and -10000 give 32767
        // and then 22767, not 30000.
        mix_[i] = static_cast<int16_t>(std::clamp(sum, -32768.0, 32767.0));
      }
      std::fill(slot, slot + samples, 0);
      // The last slot may hold less than a block, so a plain subtraction could fall below 0, the
      // value that marks the channel idle.
      ch.queued = std::max(0, ch.queued - block_);
      ch.filled[s] = 0;
    }
    // Tested apart from the filled flag, so a channel with nothing queued still reports its end.
    if (ch.end_of_stream) {
      ch.end_of_stream = false;
      loop_.Post(WM_CHANNEL_DONE, static_cast<uintptr_t>(c), mixer_id_);
    }
  }
  // Moved before the locks are released, so a writer sees the emptied slot and the new position
  // together.
  read_slot_ = (s + 1) % slots_;
  for (auto& lock : locks) lock.unlock();
  DeviceSend(buffer_index, mix_);
}

void OutputMixer::DeviceSend(int index, std::span<int16_t> block) {
  if (agc_enabled_) agc_.Process(block, loop_.Tick());
  // Recorded at the station's rate, whatever the device runs, so the
  // file's header tells the truth about its samples.
  if (recorder_) {
    if (Status full = recorder_->Append(block); !full.IsOk()) {
      log_.Log(Severity::kWarning, full);  // once: the recording has ended
    }
  }
  DeviceBuffer& buffer = buffers_[index];
  if (converter_) {
    converted_.clear();
    converter_->Convert(block, converted_);
    buffer.bytes.resize(converted_.size() * 2);
    std::memcpy(buffer.bytes.data(), converted_.data(), buffer.bytes.size());
  } else {
    buffer.bytes.resize(block.size() * 2);
    std::memcpy(buffer.bytes.data(), block.data(), buffer.bytes.size());
  }
  {
    std::lock_guard lock(buffers_mutex_);
    buffer.done = false;
  }
  ++outstanding_;
  const intptr_t user = MixerBufferId{mixer_id_, index}.User();
  if (!device_->Write(buffer.bytes, user).IsOk()) --outstanding_;
}

void OutputMixer::CloseDevice(bool no_reset) {
  running_ = false;
  if (!no_reset) device_->Reset();
  loop_.DispatchOnly(
      MM_WOM_DONE, [this] { return outstanding_ <= 0; }, kPlayOutTimeoutMs);
  device_->Close();
  loop_.DispatchOnly(
      MM_WOM_DONE, [] { return false; }, 0);
  device_.reset();
  converter_.reset();
  StopRecording();
}

// The emptied vectors serve as marks: Write sees an empty ring and drops its data, and
// OnBufferDone finds a late index out of range.
void OutputMixer::FreeChannels() {
  for (Channel& ch : channels_) {
    std::lock_guard lock(ch.mutex);
    ch.ring.clear();
    ch.filled.clear();
    ch.offset = ch.queued = 0;
    ch.end_of_stream = false;
  }
  std::lock_guard lock(buffers_mutex_);
  buffers_.clear();
}

void OutputMixer::Shutdown(bool no_reset) {
  if (device_ && device_->IsOpen()) {
    CloseDevice(no_reset);
  } else {
    running_ = false;
    device_.reset();
    converter_.reset();
  }
  FreeChannels();
  loop_.Post(WM_CHANNEL_DONE, kMixerShutDown, mixer_id_);
}

Status OutputMixer::StartRecording(const std::string& path,
                                   uint64_t max_data_bytes) {
  recorder_ =
      std::make_unique<WavRecorder>(&WavRecorder::FreeSpace, max_data_bytes);
  return recorder_->Start(path, sample_rate_);
}

void OutputMixer::StopRecording() {
  if (recorder_) recorder_->Stop();
}

}  // namespace bw
