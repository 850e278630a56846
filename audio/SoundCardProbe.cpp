#include "audio/SoundCardProbe.h"

#include <cstdio>

#include "platform/mixer/MixerReport.h"

namespace bw {

namespace {

std::string Versioned(const char* what, const std::string& name, int version) {
  char text[32];
  std::snprintf(text, sizeof text, " v %d.%d\r\n", (version >> 8) & 0xff,
                version & 0xff);
  return std::string(what) + name + text;
}

}  // namespace

SoundCardProbe::SoundCardProbe(SoundDeviceTester& tester, HardwareMixer* mixer,
                               std::vector<WaveDeviceInfo> outputs,
                               std::vector<WaveDeviceInfo> inputs,
                               int sample_rate)
    : tester_(tester),
      mixer_(mixer),
      outputs_(std::move(outputs)),
      inputs_(std::move(inputs)),
      sample_rate_(sample_rate) {}

SoundCardProbe::Pair SoundCardProbe::Choose(
    int index, const std::vector<WaveDeviceInfo>& list,
    const std::vector<WaveDeviceInfo>& other) {
  Pair pair;
  if (index < 0) index = 0;
  if (index < static_cast<int>(list.size()))
    pair.output = list[static_cast<size_t>(index)];
  for (const WaveDeviceInfo& device : other) {
    if (!pair.output.pcm.empty() && device.pcm == pair.output.pcm) {
      pair.input = device;
      return pair;
    }
  }
  if (index < static_cast<int>(other.size()))
    pair.input = other[static_cast<size_t>(index)];
  return pair;
}

int SoundCardProbe::Probe(int index) {
  return ProbePair(Choose(index, outputs_, inputs_));
}

int SoundCardProbe::ProbeInput(int index) {
  Pair pair = Choose(index, inputs_, outputs_);
  std::swap(pair.input, pair.output);
  return ProbePair(pair);
}

int SoundCardProbe::ProbePair(const Pair& pair) {
  input_supported = output_supported = input_busy = output_busy = false;
  input_peak_meter = output_peak_meter = false;
  full_duplex = true;
  mixer_report.clear();
  const std::string& out_pcm = pair.output.pcm;
  const std::string& in_pcm = pair.input.pcm;
  output_name = pair.output.description;
  input_name = pair.input.description;
  output_version = input_version = tester_.DriverVersion();

  // The format the capability names; a device that another program holds
  // cannot say, and counts as supporting it (busy tells the rest).
  const WaveFormat classic = WaveFormat::Pcm(11025);
  const WaveFormat block = WaveFormat::Pcm(static_cast<uint32_t>(sample_rate_));
  auto test = [&](const std::string& pcm, WaveDirection direction,
                  bool& supported, bool& busy) {
    if (pcm.empty()) return;
    supported = tester_.TryOpen(pcm, direction, classic) != DeviceOpen::kFailed;
    const DeviceOpen open = tester_.TryOpen(pcm, direction, block);
    busy = open == DeviceOpen::kBusy;
    if (open == DeviceOpen::kFailed) supported = false;
  };
  test(out_pcm, WaveDirection::kOutput, output_supported, output_busy);
  test(in_pcm, WaveDirection::kInput, input_supported, input_busy);

  if (!input_busy && !output_busy) {
    full_duplex = !in_pcm.empty() && !out_pcm.empty() &&
                  tester_.TryOpenBoth(in_pcm, out_pcm, block);
  }
  if (mixer_) {
    mixer_report = MixerReport(*mixer_);
    ProbePeakMeters(out_pcm);
  }
  return 1;
}

void SoundCardProbe::ProbePeakMeters(const std::string& pcm) {
  const int card = mixer_->MixerIdForPcm(pcm);
  Result<MixerDevice> device = mixer_->Device(card);
  if (!device.IsOk()) return;
  auto has_meter = [](const MixerLine* line) {
    if (!line) return false;
    for (const MixerControl& c : line->controls) {
      if (c.type == MixerControlType::kPeakMeter) return true;
    }
    return false;
  };
  const MixerDestination* in = device->FindDestination(kDestWaveIn);
  input_peak_meter = has_meter(in);
  for (const MixerDestination& d : device->destinations) {
    for (const MixerLine& s : d.sources) {
      if (s.kind == kSrcWaveOut && has_meter(&s)) output_peak_meter = true;
    }
  }
}

std::string SoundCardProbe::Summary() const {
  std::string s = Versioned("Input device: ", input_name, input_version);
  s += Versioned("Output device: ", output_name, output_version);
  s += "\r\n";
  s += output_supported ? "It supports 11025 Hz 16-bit output.\r\n"
                        : "It does NOT support 11025 Hz 16-bit output.\r\n";
  s += input_supported ? "It supports 11025 Hz 16-bit input.\r\n"
                       : "It does NOT support 11025 Hz 16-bit input.\r\n";
  if (!input_busy && !output_busy) {
    s += full_duplex ? "It supports full-duplex operation. "
                     : "It does NOT support full-duplex operation. ";
    s += "\r\n";
  } else {
    s += "However:\r\n";
    if (input_busy) s += " Another program already has it open for input.\r\n";
    if (output_busy)
      s += " Another program already has it open for output.\r\n";
  }
  s += input_peak_meter ? "Peak metering is available for input.\r\n"
                        : "Peak metering is NOT available for input.\r\n";
  s += output_peak_meter ? "Peak metering is available for output.\r\n"
                         : "Peak metering is NOT available for output.\r\n";
  if (!input_supported || !output_supported)
    s += "This device is NOT compatible with Bellwarden.\r\n";
  return s;
}

}  // namespace bw
