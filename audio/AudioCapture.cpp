#include "audio/AudioCapture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"
#include "platform/wave/WaveErrorCode.h"

namespace bw {

namespace {

// How long Close waits for the device to return its buffers.
constexpr uint32_t kCloseTimeoutMs = 2000;

// 100 ms of `format`, whole frames, at least one frame.
int HundredMsBytes(const WaveFormat& format) {
  const int align = std::max<int>(1, format.block_align);
  const int bytes =
      static_cast<int>(format.avg_bytes_per_sec / 10) / align * align;
  return bytes > 0 ? bytes : align;
}

bool IsMono16(const WaveFormat& format) {
  return format.IsPcm() && format.channels == 1 &&
         format.bits_per_sample == 16 && format.block_align == 2 &&
         format.samples_per_sec > 0;
}

// A converter between two rates, or none when they agree. One that cannot
// be made is left out: the blocks then pass at the rate they have.
std::unique_ptr<RateConverter> ConverterFor(uint32_t from, uint32_t to) {
  if (from == to) return nullptr;
  Result<std::unique_ptr<RateConverter>> made =
      RateConverter::Create(static_cast<int>(from), static_cast<int>(to));
  return made.IsOk() ? std::move(*made) : nullptr;
}

}  // namespace

AudioCapture::AudioCapture(int source_id, MessageLoop& loop, ActivityLog& log,
                           DeviceFactory factory, AudioBlockSink* sink)
    : source_id_(source_id),
      loop_(loop),
      log_(log),
      factory_(std::move(factory)),
      sink_(sink) {}

AudioCapture::~AudioCapture() { Close(); }

WaveFormat AudioCapture::DeviceFormat() const {
  return device_ ? device_->Format() : WaveFormat{};
}

int AudioCapture::Open(int device_id, const WaveFormat* format, int buffer_ms,
                       const CaptureSettings& settings) {
  if (open_) return 0;
  if (device_id != -1) device_id_ = device_id;
  sample_rate_ = settings.sample_rate;
  dtmf_enable_ = settings.dtmf_enable;
  const WaveFormat asked =
      format
          ? *format
          : WaveFormat::Pcm(static_cast<uint32_t>(std::max(0, sample_rate_)));

  buffer_bytes_ = HundredMsBytes(asked);
  dtmf_ = MakeDtmfDecoder(settings.dtmf_decoder);
  dtmf_->Init(static_cast<int>(asked.samples_per_sec), buffer_bytes_ / 2,
              settings.dtmf.tolerance_pct, settings.dtmf.twist_db,
              settings.dtmf.sn_db);
  outstanding_ = 0;
  completed_ = 0;
  ++generation_;
  const int64_t count = static_cast<int64_t>(asked.avg_bytes_per_sec) *
                        std::max(0, buffer_ms) /
                        (static_cast<int64_t>(buffer_bytes_) * 1000);
  buffer_count_ = static_cast<int>(std::clamp<int64_t>(count, 1, kMaxBuffers));

  if (!IsMono16(asked) || sample_rate_ <= 0) {
    return Fail(Status::Failure("kWaveFormatNotSupported"));
  }
  Status opened = OpenDevice(asked);
  if (!opened.IsOk()) return Fail(opened);
  open_ = true;
  Status started = device_->Start();
  if (!started.IsOk()) return Fail(started);
  last_error_ = Status::Ok();
  return 0;
}

Status AudioCapture::OpenDevice(const WaveFormat& asked) {
  device_ = factory_(device_id_);
  if (!device_)
    return Status::Failure("kWaveDeviceNotFound", std::to_string(device_id_));
  Status opened = device_->Open(asked, /*allow_mapping=*/false, loop_);
  if (!opened.IsOk())
    opened = device_->Open(asked, /*allow_mapping=*/true, loop_);
  if (!opened.IsOk()) return opened;
  const WaveFormat actual = device_->Format();
  if (!IsMono16(actual)) return Status::Failure("kWaveFormatNotSupported");

  mapping_ = ConverterFor(actual.samples_per_sec, asked.samples_per_sec);
  converted_.clear();
  converter_ =
      ConverterFor(asked.samples_per_sec, static_cast<uint32_t>(sample_rate_));
  const int device_bytes = HundredMsBytes(actual);
  for (int i = 0; i < buffer_count_; ++i) {
    WaveInBuffer buffer;
    buffer.data.assign(static_cast<size_t>(device_bytes), std::byte{0});
    buffer.user = source_id_;
    Status added = device_->AddBuffer(std::move(buffer));
    if (!added.IsOk()) return added;
    ++outstanding_;
  }
  return Status::Ok();
}

int AudioCapture::Fail(Status status) {
  if (device_)
    device_->Close();  // its buffers return; their messages find nothing
  device_.reset();
  mapping_.reset();
  converter_.reset();
  open_ = false;
  outstanding_ = 0;
  const int code = WaveErrorCode(status);
  last_error_ = std::move(status);
  log_.LogError("kCannotStartInputMonitor",
                std::to_string(code) + " [" + std::to_string(source_id_) + "]");
  return code;
}

void AudioCapture::OnBlockDone(intptr_t user) {
  if (user != source_id_ || !device_) return;
  WaveInBuffer buffer;
  if (!device_->TakeReturned(buffer)) return;  // from a device closed meanwhile
  --outstanding_;
  ++completed_;
  if (!open_) return;     // closing: the buffer is released
  if (completed_ == 1) {  // the first buffer after an open goes straight back
    GiveBack(std::move(buffer));
    return;
  }
  const uint64_t generation = generation_;
  Process(buffer);
  // The sink may have closed (or closed and reopened) the capture; then the
  // buffer belongs to a device that is gone.
  if (open_ && generation == generation_) GiveBack(std::move(buffer));
}

void AudioCapture::Process(const WaveInBuffer& buffer) {
  const size_t count = static_cast<size_t>(std::max(0, buffer.recorded)) / 2;
  samples_.resize(count);
  if (count > 0) std::memcpy(samples_.data(), buffer.data.data(), count * 2);
  const std::vector<int16_t>* stage = &samples_;
  if (mapping_) {
    mapped_.clear();
    mapping_->Convert(*stage, mapped_);
    stage = &mapped_;
  }
  if (source_id_ == kReceiver && dtmf_enable_ && dtmf_) {
    for (const DtmfKey& key : dtmf_->Feed(*stage)) {
      loop_.Post(WM_DTMF_DIGIT, static_cast<unsigned char>(key.key),
                 source_id_);
    }
  }
  if (!mapping_ && !converter_) {  // the device's own bytes, as they came
    Deliver(samples_.data(), samples_.size());
    return;
  }
  // A converter's output comes in uneven pieces: it is cut into whole
  // blocks here, and the rest waits for the next buffer.
  if (converter_) {
    converter_->Convert(*stage, converted_);
  } else {
    converted_.insert(converted_.end(), stage->begin(), stage->end());
  }
  const size_t block = static_cast<size_t>(BlockBytes(sample_rate_) / 2);
  size_t used = 0;
  const uint64_t generation = generation_;
  for (; converted_.size() - used >= block; used += block) {
    Deliver(converted_.data() + used, block);
    if (generation != generation_) return;  // the sink closed the capture
  }
  converted_.erase(converted_.begin(),
                   converted_.begin() + static_cast<long>(used));
}

void AudioCapture::Deliver(const int16_t* samples, size_t count) {
  if (sink_ && count > 0) {
    sink_->OnAudioBlock(source_id_, reinterpret_cast<const std::byte*>(samples),
                        static_cast<int>(count * 2));
  }
}

void AudioCapture::GiveBack(WaveInBuffer&& buffer) {
  if (device_->AddBuffer(std::move(buffer)).IsOk()) ++outstanding_;
}

void AudioCapture::Close() {
  open_ = false;
  if (!device_) return;
  ++generation_;
  device_->Reset();
  // Every buffer comes back through the loop; OnBlockDone only counts them.
  loop_.DispatchOnly(
      MM_WIM_DATA, [this] { return outstanding_ <= 0; }, kCloseTimeoutMs);
  mapping_.reset();
  converter_.reset();
  device_->Close();
  device_.reset();
  outstanding_ = 0;
}

}  // namespace bw
