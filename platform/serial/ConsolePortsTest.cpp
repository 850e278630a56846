#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "platform/serial/ConsolePorts.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

class NoLines final : public ModemLines {
 public:
  bool SetLine(OutputLine, bool) override { return true; }
  std::optional<uint32_t> ReadStatus() override { return 0; }
  bool WaitForChange(std::stop_token) override { return false; }
};

struct ConsoleCase {
  const char* what;
  const char* list;  // the kernel's list of active consoles
  const char* device;
  bool console;
};

constexpr ConsoleCase kConsoleCases[] = {
    {"the first serial port as console", "tty0 ttyS0\n", "/dev/ttyS0", true},
    {"a console listed alone", "ttyS1\n", "/dev/ttyS1", true},
    {"another serial port", "tty0 ttyS0\n", "/dev/ttyS1", false},
    {"a name that only starts like a console", "ttyS1\n", "/dev/ttyS10", false},
    {"a USB adapter", "tty0 ttyS0\n", "/dev/ttyUSB0", false},
    {"no console on a serial line", "tty0\n", "/dev/ttyS0", false},
    {"an empty list", "", "/dev/ttyS0", false},
};

TEST(ConsolePortsTest, ConsolesFollowTheKernelsList) {
  TempFolder dir("console");
  const std::string list = dir.File("active");
  for (const ConsoleCase& c : kConsoleCases) {
    SCOPED_TRACE(c.what);
    TempFolder::Write(list, c.list);
    EXPECT_EQ(c.console, IsActiveConsole(c.device, list));
  }
}

TEST(ConsolePortsTest, ALinkToTheConsoleIsTheConsole) {
  TempFolder dir("console");
  const std::string list = dir.File("active");
  TempFolder::Write(list, "ttyS0\n");
  // A device named by a link (as /dev/serial0 is) is the device it names.
  TempFolder::Write(dir.File("ttyS0"), "");
  const std::string link = dir.File("serial0");
  ASSERT_EQ(0, ::symlink(dir.File("ttyS0").c_str(), link.c_str()));
  EXPECT_TRUE(IsActiveConsole(link, list));
}

TEST(ConsolePortsTest, NoListMeansNoConsole) {
  EXPECT_FALSE(IsActiveConsole("/dev/ttyS0", "/nonexistent/console/active"));
}

TEST(ConsolePortsTest, TheGuardedOpenerNeverReachesTheConsole) {
  TempFolder dir("console");
  const std::string list = dir.File("active");
  TempFolder::Write(list, "tty0 ttyS0\n");
  std::vector<std::string> opened;
  LineOpener open = RefuseConsoles(
      [&opened](
          const std::string& path) -> Result<std::unique_ptr<ModemLines>> {
        opened.push_back(path);
        return std::unique_ptr<ModemLines>(std::make_unique<NoLines>());
      },
      list);

  Result<std::unique_ptr<ModemLines>> console = open("/dev/ttyS0");
  ASSERT_FALSE(console.IsOk());
  EXPECT_EQ("kPortIsConsole", console.Error().Key());
  EXPECT_EQ("/dev/ttyS0", console.Error().Insert(2));
  EXPECT_TRUE(opened.empty());

  EXPECT_TRUE(open("/dev/ttyS1").IsOk());
  EXPECT_EQ(std::vector<std::string>{"/dev/ttyS1"}, opened);
}

}  // namespace

}  // namespace bw
