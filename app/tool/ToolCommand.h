// The sub-commands of tarnhollow-tool. Each lives in a file of its own,
// app/tool/<Name>Command.cpp, and registers itself:
//
//   static const ToolCommand kCw{"cw", "TEXT OUT.wav [--rate HZ] ...",
//                                "the samples CW identification sends", RunCw};
//
// A command gets the arguments after its name (argv[0] is the command
// name), prints a clear error and returns non-zero on bad input.
#pragma once

#include <string_view>
#include <vector>

namespace bw {

using ToolMain = int (*)(int argc, char** argv);

struct ToolCommand {
  ToolCommand(std::string_view name, std::string_view usage,
              std::string_view summary, ToolMain main);
  std::string_view name, usage, summary;
  ToolMain main;
};

// Every registered command, in name order.
std::vector<const ToolCommand*> ToolCommands();

}  // namespace bw
