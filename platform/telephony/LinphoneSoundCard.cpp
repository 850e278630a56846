#include "platform/telephony/LinphoneSoundCard.h"

#include <mediastreamer2/msfactory.h>
#include <mediastreamer2/msfilter.h>
#include <mediastreamer2/msqueue.h>
#include <mediastreamer2/mssndcard.h>
#include <mediastreamer2/msticker.h>

#include <cstdint>
#include <span>

#include "platform/telephony/CallAudio.h"

namespace bw {
namespace {

// The state of one capture filter: samples are handed out as the ticker's
// clock says they are due, so the stream runs at exactly 8000 Hz.
struct ReaderState {
  CallAudio* audio = nullptr;
  uint64_t start_ms = 0;
  uint64_t produced = 0;
  bool started = false;
};

int SetRate(MSFilter*, void* arg) {
  return *static_cast<int*>(arg) == CallAudio::kRate ? 0 : -1;
}
int GetRate(MSFilter*, void* arg) {
  *static_cast<int*>(arg) = CallAudio::kRate;
  return 0;
}
int SetChannels(MSFilter*, void* arg) {
  return *static_cast<int*>(arg) == 1 ? 0 : -1;
}
int GetChannels(MSFilter*, void* arg) {
  *static_cast<int*>(arg) = 1;
  return 0;
}

MSFilterMethod kMethods[] = {
    {MS_FILTER_SET_SAMPLE_RATE, SetRate},
    {MS_FILTER_GET_SAMPLE_RATE, GetRate},
    {MS_FILTER_SET_NCHANNELS, SetChannels},
    {MS_FILTER_GET_NCHANNELS, GetChannels},
    {0, nullptr},
};

void ReaderInit(MSFilter* f) { f->data = new ReaderState(); }
void ReaderUninit(MSFilter* f) { delete static_cast<ReaderState*>(f->data); }
void ReaderPreprocess(MSFilter* f) {
  auto* s = static_cast<ReaderState*>(f->data);
  s->started = false;
  s->produced = 0;
}
void ReaderProcess(MSFilter* f) {
  auto* s = static_cast<ReaderState*>(f->data);
  if (!s->started) {
    s->started = true;
    s->start_ms = f->ticker->time;
  }
  const uint64_t due =
      (f->ticker->time - s->start_ms) * CallAudio::kRate / 1000 + 80;
  if (due <= s->produced) return;
  const size_t n = due - s->produced;
  mblk_t* m = allocb(n * sizeof(int16_t), 0);
  auto* samples = reinterpret_cast<int16_t*>(m->b_wptr);
  if (s->audio != nullptr) {
    s->audio->TakeSent(std::span<int16_t>(samples, n));
  } else {
    std::fill_n(samples, n, 0);
  }
  m->b_wptr += n * sizeof(int16_t);
  ms_queue_put(f->outputs[0], m);
  s->produced += n;
}

void WriterProcess(MSFilter* f) {
  auto* audio = static_cast<CallAudio*>(f->data);
  while (mblk_t* m = ms_queue_get(f->inputs[0])) {
    for (mblk_t* b = m; b != nullptr; b = b->b_cont) {
      const size_t n = static_cast<size_t>(b->b_wptr - b->b_rptr) / 2;
      if (audio != nullptr && n > 0) {
        audio->AppendHeard(std::span<const int16_t>(
            reinterpret_cast<const int16_t*>(b->b_rptr), n));
      }
    }
    freemsg(m);
  }
}

MSFilterDesc kReaderDesc = {
    MS_FILTER_PLUGIN_ID,
    "BwCallRead",
    "The station's audio into the call",
    MS_FILTER_OTHER,
    nullptr,
    0,
    1,
    ReaderInit,
    ReaderPreprocess,
    ReaderProcess,
    nullptr,
    ReaderUninit,
    kMethods,
    0,
};

MSFilterDesc kWriterDesc = {
    MS_FILTER_PLUGIN_ID,
    "BwCallWrite",
    "The call's audio to the station",
    MS_FILTER_OTHER,
    nullptr,
    1,
    0,
    nullptr,
    nullptr,
    WriterProcess,
    nullptr,
    nullptr,
    kMethods,
    0,
};

MSFilter* CreateReader(MSSndCard* card) {
  MSFilter* f = ms_factory_create_filter_from_desc(
      card->sndcardmanager->factory, &kReaderDesc);
  static_cast<ReaderState*>(f->data)->audio =
      static_cast<CallAudio*>(card->data);
  return f;
}

MSFilter* CreateWriter(MSSndCard* card) {
  MSFilter* f = ms_factory_create_filter_from_desc(
      card->sndcardmanager->factory, &kWriterDesc);
  f->data = card->data;
  return f;
}

MSSndCard* Duplicate(MSSndCard* card);

MSSndCardDesc kCardDesc = [] {
  MSSndCardDesc d{};
  d.driver_type = "Bellwarden";
  d.create_reader = CreateReader;
  d.create_writer = CreateWriter;
  d.duplicate = Duplicate;
  return d;
}();

MSSndCard* NewCard(void* audio) {
  MSSndCard* card = ms_snd_card_new_with_name(&kCardDesc, "Call");
  card->data = audio;
  card->capabilities = MS_SND_CARD_CAP_CAPTURE | MS_SND_CARD_CAP_PLAYBACK;
  card->preferred_sample_rate = CallAudio::kRate;
  return card;
}

MSSndCard* Duplicate(MSSndCard* card) { return NewCard(card->data); }

}  // namespace

std::string AddCallSoundCard(_MSFactory* factory, CallAudio& audio) {
  MSSndCardManager* manager = ms_factory_get_snd_card_manager(factory);
  MSSndCard* card = NewCard(&audio);
  ms_snd_card_manager_add_card(manager, card);
  return ms_snd_card_get_string_id(card);
}

}  // namespace bw
