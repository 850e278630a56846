#include "platform/mixer/AlsaMixerBackend.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/wave/AlsaParams.h"

namespace bw {

namespace {

struct MixerCloser {
  void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
using MixerHandle = std::unique_ptr<snd_mixer_t, MixerCloser>;

struct CtlCloser {
  void operator()(snd_ctl_t* ctl) const { snd_ctl_close(ctl); }
};
using CtlHandle = std::unique_ptr<snd_ctl_t, CtlCloser>;

Result<MixerHandle> OpenMixer(const std::string& control) {
  SilenceAlsaErrors();
  snd_mixer_t* raw = nullptr;
  int err = snd_mixer_open(&raw, 0);
  if (err < 0)
    return Status::Failure("kMixerUnavailable", control, snd_strerror(err));
  MixerHandle mixer(raw);
  if ((err = snd_mixer_attach(raw, control.c_str())) < 0 ||
      (err = snd_mixer_selem_register(raw, nullptr, nullptr)) < 0 ||
      (err = snd_mixer_load(raw)) < 0) {
    return Status::Failure("kMixerUnavailable", control, snd_strerror(err));
  }
  return mixer;
}

using HasChannel = std::function<bool(snd_mixer_selem_channel_id_t)>;

std::vector<int> ChannelsWhere(const HasChannel& has) {
  std::vector<int> channels;
  for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
    if (has(static_cast<snd_mixer_selem_channel_id_t>(c)))
      channels.push_back(c);
  }
  return channels;
}

void ReadPlayback(snd_mixer_elem_t* e, MixerSideValues& side) {
  // An element with one volume or switch for both directions ("Mic
  // Boost" of many codecs) is read and written as playback.
  side.has_volume = snd_mixer_selem_has_playback_volume(e) ||
                    snd_mixer_selem_has_common_volume(e);
  side.has_switch = snd_mixer_selem_has_playback_switch(e) ||
                    snd_mixer_selem_has_common_switch(e);
  if (!side.has_volume && !side.has_switch) return;
  side.channels = ChannelsWhere([e](snd_mixer_selem_channel_id_t c) {
    return snd_mixer_selem_has_playback_channel(e, c) != 0;
  });
  if (side.has_volume)
    snd_mixer_selem_get_playback_volume_range(e, &side.range.min,
                                              &side.range.max);
  for (int c : side.channels) {
    const auto ch = static_cast<snd_mixer_selem_channel_id_t>(c);
    if (side.has_volume) {
      long v = side.range.min;
      snd_mixer_selem_get_playback_volume(e, ch, &v);
      side.volume.push_back(v);
    }
    if (side.has_switch) {
      int on = 1;
      snd_mixer_selem_get_playback_switch(e, ch, &on);
      side.switch_on.push_back(on != 0);
    }
  }
}

void ReadCapture(snd_mixer_elem_t* e, MixerSideValues& side) {
  side.has_volume = snd_mixer_selem_has_capture_volume(e);
  side.has_switch = snd_mixer_selem_has_capture_switch(e);
  if (!side.has_volume && !side.has_switch) return;
  side.channels = ChannelsWhere([e](snd_mixer_selem_channel_id_t c) {
    return snd_mixer_selem_has_capture_channel(e, c) != 0;
  });
  if (side.has_volume)
    snd_mixer_selem_get_capture_volume_range(e, &side.range.min,
                                             &side.range.max);
  if (side.has_switch && snd_mixer_selem_has_capture_switch_exclusive(e))
    side.exclusive_group = snd_mixer_selem_get_capture_group(e);
  for (int c : side.channels) {
    const auto ch = static_cast<snd_mixer_selem_channel_id_t>(c);
    if (side.has_volume) {
      long v = side.range.min;
      snd_mixer_selem_get_capture_volume(e, ch, &v);
      side.volume.push_back(v);
    }
    if (side.has_switch) {
      int on = 1;
      snd_mixer_selem_get_capture_switch(e, ch, &on);
      side.switch_on.push_back(on != 0);
    }
  }
}

void ReadEnum(snd_mixer_elem_t* e, MixerElement& element) {
  if (!snd_mixer_selem_is_enumerated(e)) return;
  const int count = snd_mixer_selem_get_enum_items(e);
  for (int i = 0; i < count; ++i) {
    char text[128] = {};
    if (snd_mixer_selem_get_enum_item_name(e, static_cast<unsigned>(i),
                                           sizeof text - 1, text) < 0) {
      return;  // an element whose items cannot be read is left a plain one
    }
    element.items.emplace_back(text);
  }
  element.capture_enum = snd_mixer_selem_is_enum_capture(e) != 0;
  for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
    unsigned item = 0;
    if (snd_mixer_selem_get_enum_item(
            e, static_cast<snd_mixer_selem_channel_id_t>(c), &item) < 0) {
      break;
    }
    element.item_channels.push_back(c);
    element.item_chosen.push_back(item);
  }
}

Result<snd_mixer_elem_t*> FindElement(snd_mixer_t* mixer,
                                      const std::string& name, unsigned index) {
  snd_mixer_selem_id_t* id;
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_name(id, name.c_str());
  snd_mixer_selem_id_set_index(id, index);
  snd_mixer_elem_t* e = snd_mixer_find_selem(mixer, id);
  if (!e) return Status::Failure("kMixerElementMissing", name);
  return e;
}

}  // namespace

AlsaMixerBackend::AlsaMixerBackend() {
  SilenceAlsaErrors();
  for (int number = -1; snd_card_next(&number) == 0 && number >= 0;) {
    const std::string control = "hw:" + std::to_string(number);
    snd_ctl_t* raw = nullptr;
    if (snd_ctl_open(&raw, control.c_str(), 0) < 0) continue;
    CtlHandle ctl(raw);
    snd_ctl_card_info_t* info;
    snd_ctl_card_info_alloca(&info);
    if (snd_ctl_card_info(raw, info) < 0) continue;
    MixerCard card;
    card.id = snd_ctl_card_info_get_id(info);
    card.control = control;
    card.name = snd_ctl_card_info_get_name(info);
    card.number = number;
    card.aliases = {card.id, std::to_string(number)};
    cards_.push_back(card);
  }
  for (const char* plugin : {"default", "pulse", "pipewire"})
    AddControl(plugin);
}

AlsaMixerBackend::AlsaMixerBackend(const std::vector<std::string>& controls) {
  for (const std::string& control : controls) AddControl(control);
}

void AlsaMixerBackend::AddControl(const std::string& control) {
  SilenceAlsaErrors();
  snd_ctl_t* raw = nullptr;
  if (snd_ctl_open(&raw, control.c_str(), SND_CTL_NONBLOCK) < 0) return;
  CtlHandle ctl(raw);
  snd_ctl_card_info_t* info;
  snd_ctl_card_info_alloca(&info);
  const bool has_info = snd_ctl_card_info(raw, info) >= 0;
  const std::string name =
      has_info ? snd_ctl_card_info_get_name(info) : control;
  if (snd_ctl_type(raw) == SND_CTL_TYPE_HW && has_info) {
    const int number = snd_ctl_card_info_get_card(info);
    for (MixerCard& card : cards_) {
      if (card.number == number) {
        card.aliases.push_back(control);
        return;
      }
    }
  }
  for (MixerCard& card : cards_) {
    if (card.number < 0 && card.name == name) {  // the same sound server
      card.aliases.push_back(control);
      return;
    }
  }
  MixerCard card;
  card.id = control;
  card.control = control;
  card.name = name;
  card.aliases = {control};
  cards_.push_back(card);
}

Result<std::vector<MixerElement>> AlsaMixerBackend::ReadElements(int mixer) {
  if (mixer < 0 || mixer >= static_cast<int>(cards_.size()))
    return Status::Failure("kMixerUnavailable", std::to_string(mixer));
  Result<MixerHandle> handle =
      OpenMixer(cards_[static_cast<size_t>(mixer)].control);
  if (!handle.IsOk()) return handle.Error();
  std::vector<MixerElement> elements;
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(handle->get()); e;
       e = snd_mixer_elem_next(e)) {
    if (!snd_mixer_selem_is_active(e)) continue;
    MixerElement element;
    element.name = snd_mixer_selem_get_name(e);
    element.index = snd_mixer_selem_get_index(e);
    ReadPlayback(e, element.playback);
    ReadCapture(e, element.capture);
    ReadEnum(e, element);
    elements.push_back(std::move(element));
  }
  return elements;
}

namespace {

// Opens card `mixer`, finds the element and hands it to `write`.
Status WithElement(const std::vector<MixerCard>& cards, int mixer,
                   const std::string& name, unsigned index,
                   const std::function<Status(snd_mixer_elem_t*)>& write) {
  if (mixer < 0 || mixer >= static_cast<int>(cards.size()))
    return Status::Failure("kMixerUnavailable", std::to_string(mixer));
  Result<MixerHandle> handle =
      OpenMixer(cards[static_cast<size_t>(mixer)].control);
  if (!handle.IsOk()) return handle.Error();
  Result<snd_mixer_elem_t*> e = FindElement(handle->get(), name, index);
  if (!e.IsOk()) return e.Error();
  return write(*e);
}

Status Checked(int err, const std::string& name) {
  return err < 0 ? Status::Failure("kMixerWriteFailed", name, snd_strerror(err))
                 : Status::Ok();
}

}  // namespace

Status AlsaMixerBackend::WriteVolume(int mixer, const std::string& name,
                                     unsigned index, MixerSide side,
                                     const std::vector<int>& channels,
                                     const std::vector<long>& values) {
  return WithElement(cards_, mixer, name, index, [&](snd_mixer_elem_t* e) {
    const bool playback = side == MixerSide::kPlayback;
    if (playback ? !snd_mixer_selem_has_playback_volume(e) &&
                       !snd_mixer_selem_has_common_volume(e)
                 : !snd_mixer_selem_has_capture_volume(e)) {
      return Status::Failure("kMixerElementMissing", name);
    }
    for (size_t i = 0; i < channels.size() && i < values.size(); ++i) {
      const auto ch = static_cast<snd_mixer_selem_channel_id_t>(channels[i]);
      if (playback ? !snd_mixer_selem_has_playback_channel(e, ch)
                   : !snd_mixer_selem_has_capture_channel(e, ch)) {
        continue;
      }
      const int err =
          playback ? snd_mixer_selem_set_playback_volume(e, ch, values[i])
                   : snd_mixer_selem_set_capture_volume(e, ch, values[i]);
      if (err < 0) return Checked(err, name);
    }
    return Status::Ok();
  });
}

Status AlsaMixerBackend::WriteSwitch(int mixer, const std::string& name,
                                     unsigned index, MixerSide side,
                                     const std::vector<int>& channels,
                                     const std::vector<bool>& on) {
  return WithElement(cards_, mixer, name, index, [&](snd_mixer_elem_t* e) {
    const bool playback = side == MixerSide::kPlayback;
    if (playback ? !snd_mixer_selem_has_playback_switch(e) &&
                       !snd_mixer_selem_has_common_switch(e)
                 : !snd_mixer_selem_has_capture_switch(e)) {
      return Status::Failure("kMixerElementMissing", name);
    }
    for (size_t i = 0; i < channels.size() && i < on.size(); ++i) {
      const auto ch = static_cast<snd_mixer_selem_channel_id_t>(channels[i]);
      if (playback ? !snd_mixer_selem_has_playback_channel(e, ch)
                   : !snd_mixer_selem_has_capture_channel(e, ch)) {
        continue;
      }
      const int value = on[i] ? 1 : 0;
      const int err = playback
                          ? snd_mixer_selem_set_playback_switch(e, ch, value)
                          : snd_mixer_selem_set_capture_switch(e, ch, value);
      if (err < 0) return Checked(err, name);
    }
    return Status::Ok();
  });
}

Status AlsaMixerBackend::WriteItem(int mixer, const std::string& name,
                                   unsigned index,
                                   const std::vector<int>& channels,
                                   const std::vector<unsigned>& items) {
  return WithElement(cards_, mixer, name, index, [&](snd_mixer_elem_t* e) {
    if (!snd_mixer_selem_is_enumerated(e))
      return Status::Failure("kMixerElementMissing", name);
    const int count = snd_mixer_selem_get_enum_items(e);
    for (size_t i = 0; i < channels.size() && i < items.size(); ++i) {
      if (static_cast<int>(items[i]) >= count) continue;
      const int err = snd_mixer_selem_set_enum_item(
          e, static_cast<snd_mixer_selem_channel_id_t>(channels[i]), items[i]);
      if (err < 0) return Checked(err, name);
    }
    return Status::Ok();
  });
}

}  // namespace bw
