// AudioCapture: the always-running capture of one audio input, in blocks
// of 100 ms. Source 0 is the receiver, source 1 the telephone line.
//
// Open starts a wave-input device recording into a ring of 100 ms buffers
// (up to 30). Every buffer the device returns comes back through the loop
// as MM_WIM_DATA (lparam = source id); the owner's handler passes it to
// OnBlockDone, which decodes touch-tone keys in it (receiver only, and only
// while DTMF is enabled), converts it to the station's block format
// (16-bit mono at the SampleRate given to Open) and hands it synchronously
// to the sink, then gives the buffer back to the device. The first buffer
// after every Open is given straight back unused.
//
// Formats: Open asks the device for `format` (nullptr: the block format),
// first as it is, then allowing format mapping. A device that then runs
// another rate (a card that records only 44100 or 48000 Hz) is converted
// to the asked format first, as the platform's mapper would, so the
// touch-tone decoder always hears the asked format; a format at another
// rate than SampleRate (a telephone line at 7200 Hz) is converted from
// there to the block format. Converted audio is handed on in whole blocks
// of BlockBytes(SampleRate); what a buffer leaves over goes with the next
// (so a buffer now and then gives no block, or two). Unconverted audio is
// handed on buffer by buffer, as recorded. Only 16-bit mono PCM can be
// asked for.
//
// Failures: Open returns 0 or a wave error code (platform/wave/
// WaveErrorCode.h) and logs "Cannot start input audio monitor (code
// [source])"; LastError() keeps the device's own reason.
//
// Threads: everything on the loop's (main) thread; Close dispatches the
// loop's MM_WIM_DATA messages while it waits for the device's buffers.
// Lifetime: `loop`, `log` and the sink are borrowed and must outlive the
// capture. The sink may close or reopen the capture from OnAudioBlock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/AudioBlockSink.h"
#include "audio/RateConverter.h"
#include "dsp/DtmfDecoder.h"
#include "dsp/DtmfKeyDecoder.h"
#include "platform/Status.h"
#include "platform/wave/WaveInDevice.h"

namespace bw {

class ActivityLog;
class MessageLoop;

// The station settings a capture reads, as they stand when it opens.
struct CaptureSettings {
  int sample_rate = 11025;  // SampleRate: the rate of the blocks delivered
  bool dtmf_enable = true;  // DTMFEnable; SetDtmfEnable changes it later
  DtmfThresholds dtmf;      // DTMFTolerance, DTMFTwist, DTMFSN
  // DTMFDecoder: the receiver's decoder, made anew by every Open. (The
  // defaults here are the first decoder's, with its thresholds above.)
  DtmfDecoderKind dtmf_decoder = DtmfDecoderKind::kSpectrum;
};

class AudioCapture {
 public:
  static constexpr int kReceiver = 0;
  static constexpr int kTelephone = 1;
  static constexpr int kMaxBuffers = 30;
  static constexpr int kReceiverBufferMs = 3000;
  static constexpr int kTelephoneBufferMs = 500;

  // Makes the device for a device number; nullptr when there is none.
  using DeviceFactory =
      std::function<std::unique_ptr<WaveInDevice>(int device_id)>;

  AudioCapture(int source_id, MessageLoop& loop, ActivityLog& log,
               DeviceFactory factory, AudioBlockSink* sink = nullptr);
  ~AudioCapture();  // closes
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // Opens device `device_id` (-1 keeps the previous one) for `format`
  // (nullptr: the block format) with buffers for `buffer_ms` of audio in
  // all (3000 gives 30 buffers, 500 gives 5; at least 1, at most 30).
  // Returns 0 on success, and 0 at once, changing nothing, when already
  // open; else the error code (the failure is logged, the capture stays
  // closed).
  int Open(int device_id, const WaveFormat* format, int buffer_ms,
           const CaptureSettings& settings);
  // Stops the device, waits until it has returned every buffer, and
  // releases everything. Harmless when closed.
  void Close();
  bool IsOpen() const { return open_; }

  // Called for each MM_WIM_DATA whose lparam is this capture's source id.
  void OnBlockDone(intptr_t user);

  void SetDtmfEnable(bool enable) { dtmf_enable_ = enable; }
  // New touch-tone thresholds, from the next frame the receiver's decoder
  // completes on (the setup sheet's, when confirmed); kept until the next
  // Open, which takes them from its settings again.
  void SetDtmfThresholds(const DtmfThresholds& thresholds) {
    if (dtmf_) {
      dtmf_->SetThresholds(thresholds.tolerance_pct, thresholds.twist_db,
                           thresholds.sn_db);
    }
  }
  void SetBlockSink(AudioBlockSink* sink) { sink_ = sink; }

  int SourceId() const { return source_id_; }
  // Bytes of one buffer in the asked format (100 ms, whole frames).
  int BufferBytes() const { return buffer_bytes_; }
  int BufferCount() const { return buffer_count_; }
  // Buffers at the device now.
  int Outstanding() const { return outstanding_; }
  // The format the device runs (valid while open).
  WaveFormat DeviceFormat() const;
  // Why the last Open failed (Ok after a successful one).
  const Status& LastError() const { return last_error_; }

 private:
  // Opens the device and its converters and queues the buffers.
  Status OpenDevice(const WaveFormat& format);
  // Decodes, converts and delivers one returned buffer.
  void Process(const WaveInBuffer& buffer);
  // Hands `count` samples to the sink as one block (none when empty).
  void Deliver(const int16_t* samples, size_t count);
  // Gives a buffer back to the device, counting it outstanding.
  void GiveBack(WaveInBuffer&& buffer);
  // Closes the device after a failed Open and logs it.
  int Fail(Status status);

  const int source_id_;
  MessageLoop& loop_;
  ActivityLog& log_;
  DeviceFactory factory_;
  AudioBlockSink* sink_;
  std::unique_ptr<DtmfKeyDecoder> dtmf_;  // made by Open; none before

  std::unique_ptr<WaveInDevice> device_;
  bool open_ = false;
  uint64_t generation_ = 0;  // bumped by every Open and Close
  int device_id_ = 0;
  int sample_rate_ = 11025;
  bool dtmf_enable_ = true;
  int buffer_bytes_ = 0;
  int buffer_count_ = 0;
  int outstanding_ = 0;
  uint32_t completed_ = 0;  // buffers returned since the last Open
  Status last_error_;

  std::unique_ptr<RateConverter> mapping_;    // device rate -> asked rate
  std::unique_ptr<RateConverter> converter_;  // asked rate -> SampleRate
  std::vector<int16_t> samples_, mapped_;     // reused per buffer
  std::vector<int16_t> converted_;  // converted samples short of a whole block
};

}  // namespace bw
