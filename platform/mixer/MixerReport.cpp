#include "platform/mixer/MixerReport.h"

namespace bw {

namespace {

void AppendControls(std::string& out, const MixerLine& line) {
  for (const MixerControl& c : line.controls) {
    out += "\r\n      " + c.name + ": Type=" + ControlTypeName(c.type);
  }
}

}  // namespace

std::string MixerReport(HardwareMixer& mixer) {
  std::string out =
      "Number of mixer devices: " + std::to_string(mixer.MixerCount());
  for (int m = 0; m < mixer.MixerCount(); ++m) {
    Result<MixerDevice> device = mixer.Device(m);
    if (!device.IsOk()) continue;
    out += "\r\n\r\n Mixer: " + device->name;
    for (const MixerDestination& d : device->destinations) {
      out += "\r\n\r\n  Component: " + d.name;
      out += std::string("\r\n    Type=") + LineKindName(d.kind);
      out += "\r\n    Controls: ";
      AppendControls(out, d);
      for (const MixerLine& s : d.sources) {
        out += "\r\n   Component: " + s.name;
        out += std::string("\r\n     Type=") + LineKindName(s.kind) +
               ", Channels=" + std::to_string(s.channels);
        out += "\r\n     Controls: ";
        AppendControls(out, s);
      }
    }
  }
  return out;
}

}  // namespace bw
