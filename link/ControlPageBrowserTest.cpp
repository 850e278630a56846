// The control page in a real browser: headless Chromium, driven by
// link/browser/control_page_browser.py, unticks "Transmitter Enabled" and
// submits while the server runs here against a fake station. Skipped, with
// the reason, where no browser can be started.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "link/HttpControlServer.h"
#include "link/testing/FakeStation.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

struct ScriptResult {
  int code = -1;
  std::string output;
};

ScriptResult RunScript(const std::string& command) {
  ScriptResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    result.output += buffer;
  const int status = ::pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(ControlPageBrowserTest, OwnerSwitchesTheTransmitterOffInABrowser) {
  const char* source = std::getenv("BW_SOURCE_DIR");
  ASSERT_NE(nullptr, source) << "BW_SOURCE_DIR names the source tree";
  VirtualTimeLoop loop;
  FakeStation station;
  station.Answer(loop);
  HttpControlServer server(loop);
  server.SetCredentials("owner", "s3cret");
  ASSERT_TRUE(server.Start(0));
  // Debian's own Python, where python3-selenium is installed, whatever
  // other Python comes first on the PATH.
  const char* python =
      ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string command = std::string("timeout 300 ") + python + " " +
                              source +
                              "/link/browser/control_page_browser.py " +
                              std::to_string(server.Port()) + " owner s3cret";
  auto script = std::async(std::launch::async, RunScript, command);
  while (script.wait_for(1ms) != std::future_status::ready) loop.Settle();
  const ScriptResult result = script.get();
  server.Stop();
  if (result.code == 77) GTEST_SKIP() << result.output;
  ASSERT_EQ(0, result.code) << result.output;
  EXPECT_FALSE(station.Status().transmitter_enabled);
  bool switched_off = false;
  for (const RecordedCommand& c : station.TakeCommands())
    switched_off |= c.code == kSetTransmitterEnabled && c.value == 0;
  EXPECT_TRUE(switched_off);
}

}  // namespace
}  // namespace bw
