#include "platform/mixer/LineLevels.h"

#include <charconv>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/AtomicFile.h"

namespace bw {

namespace {

constexpr std::string_view kHeader = "Bellwarden line levels 1";
constexpr size_t kMaxFileBytes = 4 << 20;

constexpr const char* kChannelNames[] = {
    "Front Left", "Front Right", "Rear Left",  "Rear Right", "Front Center",
    "Woofer",     "Side Left",   "Side Right", "Rear Center"};

std::string ChannelName(int channel, size_t channel_count) {
  if (channel == 0 && channel_count == 1) return "Mono";
  if (channel >= 0 && channel < static_cast<int>(std::size(kChannelNames)))
    return kChannelNames[channel];
  return "Channel " + std::to_string(channel);
}

std::optional<int> ChannelNumber(std::string_view name) {
  if (name == "Mono") return 0;
  for (size_t i = 0; i < std::size(kChannelNames); ++i) {
    if (name == kChannelNames[i]) return static_cast<int>(i);
  }
  constexpr std::string_view kPrefix = "Channel ";
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  int n = -1;
  const std::string_view digits = name.substr(kPrefix.size());
  const auto [end, err] =
      std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (err != std::errc() || end != digits.data() + digits.size() || n < 0)
    return std::nullopt;
  return n;
}

bool Writable(std::string_view text) {
  return !text.empty() &&
         text.find_first_of("\t\r\n") == std::string_view::npos;
}

void AppendSide(std::string& out, const MixerElement& e,
                const MixerSideValues& side, const char* side_name) {
  const std::string head =
      e.name + "\t" + std::to_string(e.index) + "\t" + side_name + "\t";
  for (size_t i = 0; i < side.channels.size(); ++i) {
    const std::string channel =
        ChannelName(side.channels[i], side.channels.size());
    if (side.has_volume && i < side.volume.size())
      out += "volume\t" + head + channel + "\t" +
             std::to_string(side.volume[i]) + "\n";
    if (side.has_switch && i < side.switch_on.size())
      out += "switch\t" + head + channel + "\t" +
             (side.switch_on[i] ? "on" : "off") + "\n";
  }
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

// What one card's records ask for, gathered so that each element side is
// written once with all its channels.
struct Wanted {
  std::vector<int> channels;
  std::vector<long> volumes;
  std::vector<bool> switches;
  std::vector<std::string> items;
};
// (kind, element, index, side)
using WantedKey = std::tuple<std::string, std::string, unsigned, std::string>;

int CardIndex(const std::vector<MixerCard>& cards, std::string_view id) {
  for (size_t i = 0; i < cards.size(); ++i) {
    if (cards[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

void RestoreCard(MixerBackend& backend, int mixer,
                 const std::map<WantedKey, Wanted>& wanted,
                 RestoreCounts& counts) {
  Result<std::vector<MixerElement>> elements = backend.ReadElements(mixer);
  for (const auto& [key, w] : wanted) {
    const auto& [kind, name, index, side_name] = key;
    const MixerSide side =
        side_name == "capture" ? MixerSide::kCapture : MixerSide::kPlayback;
    const int records = static_cast<int>(w.channels.size());
    Status written = Status::Failure("kMixerElementMissing", name);
    if (kind == "volume") {
      written =
          backend.WriteVolume(mixer, name, index, side, w.channels, w.volumes);
    } else if (kind == "switch") {
      written =
          backend.WriteSwitch(mixer, name, index, side, w.channels, w.switches);
    } else if (elements.IsOk()) {
      std::vector<int> channels;
      std::vector<unsigned> items;
      for (const MixerElement& e : *elements) {
        if (e.name != name || e.index != index) continue;
        for (size_t i = 0; i < w.items.size(); ++i) {
          for (size_t k = 0; k < e.items.size(); ++k) {
            if (e.items[k] != w.items[i]) continue;
            channels.push_back(w.channels[i]);
            items.push_back(static_cast<unsigned>(k));
          }
        }
      }
      counts.skipped += records - static_cast<int>(channels.size());
      if (!channels.empty()) {
        written = backend.WriteItem(mixer, name, index, channels, items);
      }
      if (written.IsOk()) {
        ++counts.restored;
      } else {
        counts.skipped += static_cast<int>(channels.size());
      }
      continue;
    }
    if (written.IsOk()) {
      ++counts.restored;
    } else {
      counts.skipped += records;
    }
  }
}

}  // namespace

std::string LineLevelsText(MixerBackend& backend) {
  std::string out(kHeader);
  out += "\n";
  const std::vector<MixerCard> cards = backend.Cards();
  for (size_t m = 0; m < cards.size(); ++m) {
    const MixerCard& card = cards[m];
    if (!Writable(card.id)) continue;
    Result<std::vector<MixerElement>> elements =
        backend.ReadElements(static_cast<int>(m));
    if (!elements.IsOk()) continue;
    out += "card\t" + card.id + "\t" + card.control + "\t" + card.name + "\n";
    for (const MixerElement& e : *elements) {
      if (!Writable(e.name)) continue;
      AppendSide(out, e, e.playback, "playback");
      AppendSide(out, e, e.capture, "capture");
      for (size_t i = 0; i < e.item_channels.size() && i < e.item_chosen.size();
           ++i) {
        const unsigned chosen = e.item_chosen[i];
        if (chosen >= e.items.size() || !Writable(e.items[chosen])) continue;
        out += "item\t" + e.name + "\t" + std::to_string(e.index) +
               "\tcapture\t" +
               ChannelName(e.item_channels[i], e.item_channels.size()) + "\t" +
               e.items[chosen] + "\n";
      }
    }
  }
  return out;
}

RestoreCounts RestoreLineLevelsText(MixerBackend& backend,
                                    std::string_view text) {
  RestoreCounts counts;
  const std::vector<MixerCard> cards = backend.Cards();
  int mixer = -1;
  bool in_card = false;  // after a card line, present or not
  std::map<WantedKey, Wanted> wanted;
  auto flush = [&] {
    if (mixer >= 0) RestoreCard(backend, mixer, wanted, counts);
    wanted.clear();
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view()
                                         : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line == kHeader) continue;
    const std::vector<std::string_view> f = Fields(line);
    if (f[0] == "card" && f.size() >= 2) {
      flush();
      mixer = CardIndex(cards, f[1]);
      in_card = true;
      continue;
    }
    if (f.size() != 6 ||
        (f[0] != "volume" && f[0] != "switch" && f[0] != "item")) {
      ++counts.skipped;
      continue;
    }
    if (!in_card || mixer < 0) {  // no card, or one that is gone
      ++counts.skipped;
      continue;
    }
    unsigned index = 0;
    const auto [iend, ierr] =
        std::from_chars(f[2].data(), f[2].data() + f[2].size(), index);
    const std::optional<int> channel = ChannelNumber(f[4]);
    const bool side_ok = f[3] == "playback" || f[3] == "capture";
    if (ierr != std::errc() || iend != f[2].data() + f[2].size() || !channel ||
        !side_ok || f[1].empty()) {
      ++counts.skipped;
      continue;
    }
    long volume = 0;
    if (f[0] == "volume") {
      const auto [vend, verr] =
          std::from_chars(f[5].data(), f[5].data() + f[5].size(), volume);
      if (verr != std::errc() || vend != f[5].data() + f[5].size()) {
        ++counts.skipped;
        continue;
      }
    } else if (f[0] == "switch" && f[5] != "on" && f[5] != "off") {
      ++counts.skipped;
      continue;
    }
    Wanted& w = wanted[{std::string(f[0]), std::string(f[1]), index,
                        std::string(f[3])}];
    if (f[0] == "volume") {
      w.volumes.push_back(volume);
    } else if (f[0] == "switch") {
      w.switches.push_back(f[5] == "on");
    } else {
      w.items.emplace_back(f[5]);
    }
    w.channels.push_back(*channel);
  }
  flush();
  return counts;
}

Status SaveLevels(MixerBackend& backend, const std::string& path) {
  return SaveFileAtomically(path, LineLevelsText(backend),
                            "kCannotSaveLineLevels");
}

Status RestoreLevels(MixerBackend& backend, const std::string& path,
                     RestoreCounts* counts) {
  Result<std::string> text =
      ReadWholeFile(path, kMaxFileBytes, "kCannotReadLineLevels");
  if (!text.IsOk()) return text.Error();
  const RestoreCounts done = RestoreLineLevelsText(backend, *text);
  if (counts) *counts = done;
  return Status::Ok();
}

}  // namespace bw
