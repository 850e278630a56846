#include "speechlib/SayOutput.h"

#include <algorithm>

#include "speechlib/Talk.h"

namespace bw::parlerin {

SayOutput::SayOutput(Talk& talk, const HostLinkSnapshot& link)
    : talk_(talk), link_(link) {}

bool SayOutput::CanRender(const ParlerinWaveFormat& format) {
  return format.format_tag == 1 && format.channels == 1 &&
         format.bits_per_sample == 16 && format.samples_per_sec >= 4000 &&
         format.samples_per_sec <= 96000;
}

bool SayOutput::Start(int engine_rate) {
  return CanRender(link_.format) &&
         converter_.Open(engine_rate,
                         static_cast<int>(link_.format.samples_per_sec));
}

bool SayOutput::OnAudio(std::span<const int16_t> samples) {
  engine_samples_ += static_cast<int64_t>(samples.size());
  if (!converter_.Process(samples, converted_)) return false;
  return Deliver();
}

bool SayOutput::OnSentence() {
  // Output sample n stands for the engine instant n / output rate.
  const int64_t in = converter_.InputRate();
  const int64_t out = converter_.OutputRate();
  // Adding in / 2 rounds to the nearest sample: 1001 engine samples from 22050 to 11025 Hz are
  // 500.5, stored as 501.
  boundaries_.push_back((engine_samples_ * out + in / 2) / in);
  return Deliver();
}

bool SayOutput::Finish() {
  if (!converter_.Flush(converted_)) return false;
  if (!Deliver()) return false;
  while (!boundaries_.empty()) {  // boundaries past the last sample
    boundaries_.pop_front();
    if (!SendSentence()) return false;
  }
  return true;
}

bool SayOutput::Deliver() {
  size_t done = 0;
  for (;;) {
    const size_t left = converted_.size() - done;
    // A boundary due now goes out before the next sample. With 1000 samples waiting and a boundary
    // at 800, the host gets 800 samples, the sentence message, then 200.
    if (!boundaries_.empty() && boundaries_.front() <= sent_samples_) {
      boundaries_.pop_front();
      if (!SendSentence()) return false;
      continue;
    }
    if (left == 0) break;
    size_t take = left;
    if (!boundaries_.empty())
      take = std::min<size_t>(left, boundaries_.front() - sent_samples_);
    if (!SendAudio(converted_.data() + done, take)) return false;
    done += take;
  }
  converted_.clear();
  return true;
}

bool SayOutput::SendAudio(const int16_t* samples, size_t count) {
  sent_samples_ += static_cast<int64_t>(count);
  const uint32_t bytes = static_cast<uint32_t>(count * sizeof(int16_t));
  // Counted before the callback runs, so the position includes audio that nobody hears or that the
  // host refuses.
  talk_.Advance(bytes);
  if (link_.callback == nullptr) return true;
  return link_.callback(link_.context, PARLERIN_MSG_AUDIO, samples, bytes) != 0;
}

bool SayOutput::SendSentence() {
  if (link_.callback == nullptr) return true;
  return link_.callback(link_.context, PARLERIN_MSG_SENTENCE, nullptr, 0) != 0;
}

}  // namespace bw::parlerin
