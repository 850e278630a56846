#include <gtest/gtest.h>

#include "platform/serial/PortPaths.h"

namespace bw {

namespace {

struct NameCase {
  const char* text;
  std::optional<int> port;
};

// The rejected texts each break one rule: zero, leading zero, lower case, no digits, trailing
// text, a sign, leading space, another prefix, and a number too large for int.
constexpr NameCase kNameCases[] = {
    {"COM1", 1},
    {"COM8", 8},
    {"COM10", 10},
    {"COM0", std::nullopt},
    {"COM01", std::nullopt},
    {"com1", std::nullopt},
    {"COM", std::nullopt},
    {"COM1x", std::nullopt},
    {"COM-1", std::nullopt},
    {"COM+1", std::nullopt},
    {" COM1", std::nullopt},
    {"/dev/ttyS0", std::nullopt},
    {"COM99999999999", std::nullopt},
};

TEST(PortPathsTest, ParsePortNameAcceptsOnlyComAndAPositiveNumber) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.port, ParsePortName(c.text));
  }
}

TEST(PortPathsTest, NameAndDefaultPathCountFromOne) {
  EXPECT_EQ("COM1", PortName(1));
  EXPECT_EQ("COM12", PortName(12));
  EXPECT_EQ("/dev/ttyS0", DefaultPortPath(1));
  EXPECT_EQ("/dev/ttyS11", DefaultPortPath(12));
}

TEST(PortPathsTest, OverridesReplaceOnlyTheirOwnNumbers) {
  // Port 2 is left out between two overridden numbers, so it has to fall back to ttyS1.
  PortPathFn paths =
      PortPathsWith({{1, "/dev/ttyUSB0"}, {3, "/dev/serial/by-id/x"}});
  EXPECT_EQ("/dev/ttyUSB0", paths(1));
  EXPECT_EQ("/dev/ttyS1", paths(2));
  EXPECT_EQ("/dev/serial/by-id/x", paths(3));
}

}  // namespace

}  // namespace bw
