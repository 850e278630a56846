// tarnhollow-tool: diagnostics a station owner runs from a shell.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "app/tool/ToolCommand.h"

namespace bw {

namespace {
// A function-local static is built on the first call, so a command constructed at static
// initialization in another source file finds the map ready whatever the initialization order. The
// keys compare as text, which gives the name order.
std::map<std::string_view, const ToolCommand*>& Registry() {
  static std::map<std::string_view, const ToolCommand*> registry;
  return registry;
}

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: tarnhollow-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const ToolCommand* c : ToolCommands()) {
    std::fprintf(out, "  %.*s %.*s\n      %.*s\n", int(c->name.size()),
                 c->name.data(), int(c->usage.size()), c->usage.data(),
                 int(c->summary.size()), c->summary.data());
  }
}
}  // namespace

ToolCommand::ToolCommand(std::string_view n, std::string_view u,
                         std::string_view s, ToolMain m)
    : name(n), usage(u), summary(s), main(m) {
  // Only the address is kept, so a command must stay alive, as a static does. A second one of the
  // same name replaces the first.
  Registry()[name] = this;
}

std::vector<const ToolCommand*> ToolCommands() {
  std::vector<const ToolCommand*> all;
  for (const auto& [name, command] : Registry()) all.push_back(command);
  return all;
}

}  // namespace bw

using namespace bw;

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") ||
      !std::strcmp(argv[1], "-h")) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  auto it = Registry().find(argv[1]);
  if (it == Registry().end()) {
    std::fprintf(stderr, "tarnhollow-tool: unknown command \"%s\"\n\n",
                 argv[1]);
    PrintUsage(stderr);
    return 2;
  }
  return it->second->main(argc - 1, argv + 1);
}
