// tarnhollow-tool settings: the settings as the station loads them, every
// value in stored order as Name=value, then the subkeys. The web password
// is shown only as "(set)" or empty.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/tool/StoredSettings.h"
#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "controller/StationSettings.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] = "";

// Control characters and backslashes escaped, so that one value is one
// line and nothing reaches the terminal as a control sequence.
std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void PrintMap(const char* subkey,
              const std::map<std::string, std::string>& map) {
  std::printf("[%s]\n", subkey);
  for (const auto& [name, value] : map) {
    std::printf("%s=%s\n", Printable(name).c_str(), Printable(value).c_str());
  }
}

int RunSettings(int argc, char** argv) {
  ToolArgs args(argc, argv, {});
  if (!args.Error().empty())
    return ToolArgs::Fail("settings", args.Error(), kUsage);
  if (!args.Positional().empty())
    return ToolArgs::Fail("settings", "expected no arguments", kUsage);

  bool stored = false;
  const StationSettings settings = StoredSettings("settings", &stored);
  if (!stored) {
    std::fprintf(stderr,
                 "tarnhollow-tool settings: no settings stored yet; these are "
                 "the defaults\n");
  }

  for (const StationSettings::Field& field : StationSettings::Fields()) {
    std::printf("%.*s=%s\n", static_cast<int>(field.name.size()),
                field.name.data(),
                Printable(settings.DisplayText(field)).c_str());
  }
  PrintMap("DTMF", settings.DTMF);
  PrintMap("Signals", settings.Signals);
  if (!settings.Ports.empty()) PrintMap("Ports", settings.Ports);
  return 0;
}

const ToolCommand kCommand{
    "settings", kUsage, "print the stored settings as the station loads them",
    RunSettings};

}  // namespace

}  // namespace bw
