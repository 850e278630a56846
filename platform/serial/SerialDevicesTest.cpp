#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/serial/SerialDevices.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

// A made-up /dev and /sys/class/tty with plain files for device nodes.
class SerialDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dev() + "/serial/by-id");
    fs::create_directories(sys());
  }

  std::string dev() const { return root_.File("dev"); }
  std::string sys() const { return root_.File("sys"); }
  void Node(const std::string& name) { std::ofstream(dev() + "/" + name); }
  void SysValue(const std::string& name, const std::string& file,
                const std::string& value) {
    fs::create_directories(sys() + "/" + name);
    std::ofstream(sys() + "/" + name + "/" + file) << value << "\n";
  }
  std::vector<std::string> Paths(const std::vector<SerialDevice>& devices) {
    std::vector<std::string> paths;
    for (const SerialDevice& d : devices)
      paths.push_back(d.path.substr(dev().size()));
    return paths;
  }

  TempFolder root_{"serial"};
};

TEST_F(SerialDevicesTest, ListsTheSerialKindsInNumberOrderAndOnlyRealUarts) {
  for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1",
                           "ttyUSB0", "ttyACM0", "tty0", "ttyprintk", "console",
                           "ttySx", "ttyUSB99999999999999999999", "ttyUSB-1"}) {
    Node(name);
  }
  SysValue("ttyS0", "type", "4");
  SysValue("ttyS0", "console", "Y");
  SysValue("ttyS1", "type", "0");  // a node without a UART behind it
  SysValue("ttyS2", "type", "4");
  SysValue("ttyS10", "type", "4");
  const std::vector<SerialDevice> devices = ListSerialDevices(dev(), sys());
  // A number too long for a long sorts last of its kind.
  EXPECT_EQ((std::vector<std::string>{"/ttyS0", "/ttyS2", "/ttyS10", "/ttyUSB0",
                                      "/ttyUSB1", "/ttyUSB99999999999999999999",
                                      "/ttyACM0"}),
            Paths(devices));
  ASSERT_FALSE(devices.empty());
  EXPECT_TRUE(devices[0].console);
  EXPECT_FALSE(devices[1].console);
}

TEST_F(SerialDevicesTest, StableNamesJoinTheDeviceTheyPointAt) {
  Node("ttyUSB0");
  Node("ttyUSB1");
  // Relative links resolve from serial/by-id, so two steps up reach the device directory. B is
  // created before A, while the expected names are in sorted order.
  fs::create_symlink("../../ttyUSB1",
                     dev() + "/serial/by-id/usb-FTDI_B-if00-port0");
  fs::create_symlink("../../ttyUSB1",
                     dev() + "/serial/by-id/usb-FTDI_A-if00-port0");
  const std::vector<SerialDevice> devices = ListSerialDevices(dev(), sys());
  ASSERT_EQ(2u, devices.size());
  EXPECT_TRUE(devices[0].stable_names.empty());
  EXPECT_EQ(
      (std::vector<std::string>{dev() + "/serial/by-id/usb-FTDI_A-if00-port0",
                                dev() + "/serial/by-id/usb-FTDI_B-if00-port0"}),
      devices[1].stable_names);
}

TEST_F(SerialDevicesTest, WithoutSysfsEveryNodeIsListed) {
  Node("ttyS0");
  Node("ttyS1");
  // The sysfs path does not exist, so there is no `type` to judge by and both nodes stay in the
  // list.
  EXPECT_EQ((std::vector<std::string>{"/ttyS0", "/ttyS1"}),
            Paths(ListSerialDevices(dev(), sys() + "/missing")));
}

TEST_F(SerialDevicesTest, AMissingDevFolderGivesNothing) {
  // Both directory loops get an error code instead of an exception and end without an entry.
  EXPECT_TRUE(ListSerialDevices(dev() + "/missing", sys()).empty());
}

}  // namespace

}  // namespace bw
