// dtmf-compare: runs our two DTMF decoders (at 8000, 11025 and 22050 Hz;
// the second also on audio at 44100 and 48000 Hz converted to a station
// rate), SpanDSP's receiver (8000 Hz) and multimon-ng (22050 Hz) over the
// corpus of DtmfCorpus.h, over rendered speech and over recorded speech and
// music, and prints the tables of the performance report in Markdown.
//
//   dtmf-compare [--speech DIR] [--recorded DIR] [--multimon PROGRAM]
//
// Each DIR holds <rate>/*.wav for each rate (mono, at that rate), as
// bench/dtmf/compare.sh prepares them. Recorded files whose names start
// with "speech" count as speech, the others as music.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/dtmf/CompareDecoder.h"
#include "bench/dtmf/DtmfCorpus.h"
#include "bench/dtmf/KeyAlignment.h"
#include "dsp/MonoSoundFile.h"

namespace bw {

namespace {

// For a row of 160 keys this allows one miss: 159 found is 99.4 %, 158 is 98.75 % and fails.
constexpr double kReliable = 0.99;
constexpr double kSpeechSnrDb = 10;  // of the noisy speech
constexpr int kNoiseOnlyMinutes = 10;

struct Column {
  Column(std::unique_ptr<CompareDecoder> d, std::string t)
      : decoder(std::move(d)), title(std::move(t)) {}
  std::unique_ptr<CompareDecoder> decoder;
  std::string title;
  double cpu_seconds = 0;
  double audio_seconds = 0;
  // Filled for each condition even when the decoder has failed, so the table code may use at()
  // with any condition's Key().
  std::map<std::string, KeyScore> scores;  // by condition group + label
  // Keyed by speech file name, by that name plus " noisy", and by the pooled names "speech",
  // "noisy speech" and "noise". The hours are the divisor for the rates per hour.
  std::map<std::string, std::pair<int, double>>
      background;  // false keys, hours
  std::string error;
};

// The label alone is not unique: "40 ms" occurs both as a tone length and as a pause length, so
// the group goes in front, split off by a newline.
std::string Key(const DtmfCondition& c) { return c.group + "\n" + c.label; }

// Tones and pauses of 250 ms, no noise, twist or offset.
bool IsPlain(const DtmfCondition& c) {
  // A condition without noise carries a non-finite snr_db, so a finite value of any size means
  // noise was added.
  return c.tone_ms == 250 && c.pause_ms == 250 && !std::isfinite(c.snr_db) &&
         c.twist_db == 0 && c.offset == 0;
}

double Rate(const KeyScore& s) {
  // A score with nothing sent gives 0 instead of a division by zero.
  return s.sent ? static_cast<double>(s.found) / s.sent : 0;
}

// Runs one stream through the column's decoder and adds its processor and audio time to the totals
// behind the CPU row. On failure `*keys` stays as the caller set it and neither total grows, so
// the two always cover the same streams.
void Run(Column& column, std::span<const int16_t> samples, std::string* keys) {
  // The first error sticks: later streams are not tried, and the tables show "-" for the whole
  // column.
  if (!column.error.empty()) return;
  DecodeRun run = column.decoder->Decode(samples);
  if (!run.ok) {
    column.error = run.error;
    return;
  }
  column.cpu_seconds += run.cpu_seconds;
  column.audio_seconds +=
      static_cast<double>(samples.size()) / column.decoder->Rate();
  *keys = run.keys;
}

struct SpeechFile {
  std::string name;
  std::vector<int16_t> samples;
};

// The speech files of DIR/<rate>, in name order.
std::vector<SpeechFile> LoadSpeech(const std::filesystem::path& dir, int rate) {
  std::vector<std::filesystem::path> files;
  // With the error code, a missing directory gives an empty range instead of an exception, and so
  // an empty list of speech files.
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(dir / std::to_string(rate), ec)) {
    if (entry.path().extension() == ".wav") files.push_back(entry.path());
  }
  // Directory order is unspecified. The caller hands out noise seeds by position in this list, so
  // sorting keeps a file's noise the same from run to run.
  std::sort(files.begin(), files.end());
  std::vector<SpeechFile> all;
  std::vector<int16_t> buffer(8192);
  for (const auto& path : files) {
    Result<MonoSoundFile> file = MonoSoundFile::Open(path.string());
    // The decoders take samples at their own fixed rate and nothing here resamples, so a file at
    // another rate is left out.
    if (!file.IsOk() || file->rate() != rate) {
      std::fprintf(stderr, "dtmf-compare: skipping %s\n", path.c_str());
      continue;
    }
    SpeechFile speech{path.stem().string(), {}};
    for (;;) {
      // A read error ends the file just as its end does; the samples read before it are kept.
      Result<size_t> got = file->Read(buffer);
      if (!got.IsOk() || *got == 0) break;
      speech.samples.insert(speech.samples.end(), buffer.begin(),
                            buffer.begin() + static_cast<long>(*got));
    }
    all.push_back(std::move(speech));
  }
  return all;
}

// The smallest value of a sweep from which on (towards the easy end) every
// step is reliable; `easy_last` says the sweep's easy end is its last row.
std::string ReliableFrom(const Column& column,
                         const std::vector<DtmfCondition>& sweep,
                         bool easy_last) {
  // Stays "none" when even the easiest step falls short.
  std::string from = "none";
  const int n = static_cast<int>(sweep.size());
  for (int step = 0; step < n; ++step) {
    // Walks from the easy end to the hard one and stops at the first step that fails, so a lucky
    // result beyond a gap does not count. If 250 down to 70 ms pass, 60 fails and 50 passes, the
    // answer is "70 ms".
    const DtmfCondition& c = sweep[easy_last ? n - 1 - step : step];
    auto it = column.scores.find(Key(c));
    if (it == column.scores.end() || Rate(it->second) < kReliable) break;
    from = c.label;
  }
  return from;
}

std::string Cell(const KeyScore& s) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %% / %d", 100 * Rate(s), s.false_keys);
  return text;
}

void PrintRow(const std::string& head, const std::vector<std::string>& cells) {
  std::printf("| %s |", head.c_str());
  for (const std::string& c : cells) std::printf(" %s |", c.c_str());
  std::printf("\n");
}

void PrintHeader(const std::string& first, const std::vector<Column>& columns) {
  std::printf("| %s |", first.c_str());
  for (const Column& c : columns) std::printf(" %s |", c.title.c_str());
  std::printf("\n|---|");
  for (size_t i = 0; i < columns.size(); ++i) std::printf("---|");
  std::printf("\n");
}

}  // namespace

}  // namespace bw

using namespace bw;

int main(int argc, char** argv) {
  std::filesystem::path speech_dir;
  std::filesystem::path recorded_dir;
  std::string multimon = "multimon-ng";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--speech" && i + 1 < argc) {
      speech_dir = argv[++i];
    } else if (arg == "--recorded" && i + 1 < argc) {
      recorded_dir = argv[++i];
    } else if (arg == "--multimon" && i + 1 < argc) {
      multimon = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: dtmf-compare [--speech DIR] [--recorded DIR] "
                   "[--multimon PROGRAM]\n");
      return 2;
    }
  }

  std::vector<Column> columns;
  for (DtmfDecoderKind kind :
       {DtmfDecoderKind::kSpectrum, DtmfDecoderKind::kGoertzel}) {
    const std::string name =
        "decoder " + std::to_string(static_cast<int>(kind)) + ", ";
    for (int rate : {8000, 11025, 22050}) {
      columns.emplace_back(MakeOurDecoder(rate, kind),
                           name + std::to_string(rate) + " Hz");
    }
  }
  columns.emplace_back(MakeOurDecoder(11025, DtmfDecoderKind::kGoertzel, 44100),
                       "decoder 1, 44100 to 11025 Hz");
  columns.emplace_back(MakeOurDecoder(22050, DtmfDecoderKind::kGoertzel, 48000),
                       "decoder 1, 48000 to 22050 Hz");
  columns.emplace_back(MakeSpanDspDecoder(), "SpanDSP, 8000 Hz");
  columns.emplace_back(MakeMultimonDecoder(multimon), "multimon-ng, 22050 Hz");

  const std::vector<DtmfCondition> conditions = CorpusConditions();
  std::map<std::string, std::vector<DtmfCondition>> groups;
  std::vector<std::string> group_order;
  for (const DtmfCondition& c : conditions) {
    if (!groups.count(c.group)) group_order.push_back(c.group);
    groups[c.group].push_back(c);
  }

  for (const DtmfCondition& c : conditions) {
    std::fprintf(stderr, "%s: %s\n", c.group.c_str(), c.label.c_str());
    std::map<int, RenderedCondition> rendered;
    for (Column& column : columns) {
      const int rate = column.decoder->Rate();
      if (!rendered.count(rate)) rendered[rate] = RenderCondition(c, rate);
      std::string heard;
      Run(column, rendered[rate].samples, &heard);
      column.scores[Key(c)] = ScoreKeys(rendered[rate].keys, heard);
    }
  }

  // Talk-off: speech as rendered, the same with white noise, noise alone.
  double speech_sigma = 1000;
  std::vector<std::string> speech_names;
  if (!speech_dir.empty()) {
    std::vector<int16_t> reference;
    for (SpeechFile& f : LoadSpeech(speech_dir, 8000)) {
      speech_names.push_back(f.name);
      reference.insert(reference.end(), f.samples.begin(), f.samples.end());
    }
    if (!reference.empty())
      speech_sigma = NoiseSigmaFor(ActivePower(reference), kSpeechSnrDb);
  }
  std::map<int, std::vector<SpeechFile>> speech;
  std::map<int, std::vector<SpeechFile>> recorded;
  std::vector<std::string> recorded_names;
  if (!recorded_dir.empty()) {
    for (const SpeechFile& f : LoadSpeech(recorded_dir, 8000))
      recorded_names.push_back(f.name);
  }
  for (Column& column : columns) {
    const int rate = column.decoder->Rate();
    if (!speech.count(rate) && !speech_dir.empty())
      speech[rate] = LoadSpeech(speech_dir, rate);
    // Counts the false keys of `samples` under each of `keys`.
    auto tally = [&](std::initializer_list<std::string> keys,
                     const std::vector<int16_t>& samples) {
      std::fprintf(stderr, "%s: %s\n", column.title.c_str(),
                   keys.begin()->c_str());
      std::string heard;
      Run(column, samples, &heard);
      for (const std::string& key : keys) {
        column.background[key].first += static_cast<int>(heard.size());
        column.background[key].second +=
            static_cast<double>(samples.size()) / rate / 3600;
      }
    };
    uint32_t seed = 4242;
    for (const SpeechFile& f : speech[rate]) {
      tally({f.name, "speech"}, f.samples);
      std::vector<int16_t> noisy = f.samples;
      AddWhiteNoise(noisy, rate, speech_sigma, ++seed);
      tally({f.name + " noisy", "noisy speech"}, noisy);
    }
    if (!recorded.count(rate) && !recorded_dir.empty())
      recorded[rate] = LoadSpeech(recorded_dir, rate);
    for (const SpeechFile& f : recorded[rate]) {
      const bool is_speech = f.name.starts_with("speech");
      tally({"recorded " + f.name,
             is_speech ? "recorded speech" : "recorded music"},
            f.samples);
    }
    std::vector<int16_t> noise(
        static_cast<size_t>(rate) * 60 * kNoiseOnlyMinutes, 0);
    AddWhiteNoise(noise, rate, speech_sigma, 4343);
    tally({"noise"}, noise);
  }

  for (const Column& c : columns) {
    if (!c.error.empty())
      std::printf("%s could not run: %s\n\n", c.title.c_str(), c.error.c_str());
  }
  std::printf("#### Summary\n\n");
  PrintHeader("", columns);
  auto row = [&](const std::string& head, auto cell) {
    std::vector<std::string> cells;
    for (const Column& c : columns)
      cells.push_back(c.error.empty() ? cell(c) : "-");
    PrintRow(head, cells);
  };
  const auto& tone_sweep = groups[group_order[0]];
  const auto& pause_sweep = groups[group_order[1]];
  const auto& noise_sweep = groups[group_order[2]];
  row("shortest tone found in >= 99 % (pauses 250 ms)",
      [&](const Column& c) { return ReliableFrom(c, tone_sweep, true); });
  row("longest tone never reported (pauses 250 ms)", [&](const Column& c) {
    std::string longest = "none";
    for (const DtmfCondition& t : tone_sweep) {
      const KeyScore& s = c.scores.at(Key(t));
      if (s.found > 0 || s.false_keys > 0) break;
      longest = t.label;
    }
    return longest;
  });
  row("40 ms tones with 40 ms pauses", [&](const Column& c) {
    for (const DtmfCondition& t : groups[group_order.back()]) {
      if (t.tone_ms == 40) return Cell(c.scores.at(Key(t)));
    }
    return std::string("-");
  });
  row("shortest pause with >= 99 % (tones 250 ms)",
      [&](const Column& c) { return ReliableFrom(c, pause_sweep, true); });
  row("lowest S/N with >= 99 %",
      [&](const Column& c) { return ReliableFrom(c, noise_sweep, false); });
  row("false keys in all tone conditions", [&](const Column& c) {
    int n = 0;
    for (const auto& [key, s] : c.scores) n += s.false_keys;
    return std::to_string(n);
  });
  for (const char* name : {"speech", "noisy speech", "noise", "recorded speech",
                           "recorded music"}) {
    row(std::string("false keys per hour of ") + name,
        [&](const Column& c) -> std::string {
          auto it = c.background.find(name);
          if (it == c.background.end()) return "-";
          char text[64];
          std::snprintf(text, sizeof text, "%.0f (%d in %.2f h)",
                        it->second.first / it->second.second, it->second.first,
                        it->second.second);
          return text;
        });
  }
  row("CPU time per second of audio", [&](const Column& c) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f ms",
                  1000 * c.cpu_seconds / c.audio_seconds);
    return std::string(text);
  });
  for (const std::string& group : group_order) {
    std::printf(
        "\n#### %s\n\nKeys found / false keys, of 160 keys per row.\n\n",
        group.c_str());
    PrintHeader("condition", columns);
    for (const DtmfCondition& c : groups[group]) {
      std::vector<std::string> cells;
      for (const Column& column : columns) {
        cells.push_back(column.error.empty() ? Cell(column.scores.at(Key(c)))
                                             : "-");
      }
      PrintRow(c.label, cells);
    }
  }

  // Per key, pooled over the conditions without any impairment.
  std::printf(
      "\n#### Per key, tones and pauses 250 ms without noise, twist or "
      "offset\n\n");
  int plain_per_key = 0;
  for (const DtmfCondition& c : conditions)
    plain_per_key += IsPlain(c) ? 10 : 0;
  std::printf("Keys found, of %d sent per key.\n\n", plain_per_key);
  PrintHeader("key", columns);
  for (size_t k = 0; k < kDtmfKeys.size(); ++k) {
    std::vector<std::string> cells;
    for (const Column& column : columns) {
      KeyScore pooled;
      for (const DtmfCondition& c : conditions) {
        if (IsPlain(c)) pooled += column.scores.at(Key(c));
      }
      char text[32];
      std::snprintf(text, sizeof text, "%.1f %%",
                    pooled.sent_by_key[k]
                        ? 100.0 * pooled.found_by_key[k] / pooled.sent_by_key[k]
                        : 0.0);
      cells.push_back(column.error.empty() ? text : "-");
    }
    PrintRow(std::string(1, kDtmfKeys[k]), cells);
  }

  if (!speech_names.empty()) {
    std::printf(
        "\n#### Talk-off by voice\n\nFalse keys in the speech as rendered / "
        "with white "
        "noise %.0f dB below it.\n\n",
        kSpeechSnrDb);
    PrintHeader("voice, words per minute", columns);
    for (const std::string& name : speech_names) {
      std::vector<std::string> cells;
      for (const Column& column : columns) {
        auto count = [&](const std::string& key) -> std::string {
          auto it = column.background.find(key);
          return it == column.background.end()
                     ? "-"
                     : std::to_string(it->second.first);
        };
        cells.push_back(column.error.empty()
                            ? count(name) + " / " + count(name + " noisy")
                            : "-");
      }
      PrintRow(name, cells);
    }
  }
  if (!recorded_names.empty()) {
    std::printf(
        "\n#### Talk-off in recorded speech and music\n\nFalse keys per "
        "recording (its length at 8000 Hz).\n\n");
    PrintHeader("recording", columns);
    for (const std::string& name : recorded_names) {
      std::vector<std::string> cells;
      for (const Column& column : columns) {
        auto it = column.background.find("recorded " + name);
        cells.push_back(!column.error.empty() || it == column.background.end()
                            ? "-"
                            : std::to_string(it->second.first));
      }
      double hours = 0;
      for (const SpeechFile& f : recorded[8000]) {
        if (f.name == name)
          hours = static_cast<double>(f.samples.size()) / 8000 / 3600;
      }
      char head[160];
      std::snprintf(head, sizeof head, "%s (%.2f h)", name.c_str(), hours);
      PrintRow(head, cells);
    }
  }
  return 0;
}
