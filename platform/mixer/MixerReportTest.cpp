#include <gtest/gtest.h>

#include "platform/mixer/MixerReport.h"
#include "platform/mixer/testing/TableMixerBackend.h"

namespace bw {

namespace {

TEST(MixerReportTest, ListsEachCardsLinesAndControls) {
  TableMixerBackend backend({Cm108Card()});
  HardwareMixer mixer(backend);
  const std::string expected =
      "Number of mixer devices: 1"
      "\r\n\r\n Mixer: USB Audio Device"
      "\r\n\r\n  Component: Speaker"
      "\r\n    Type=Dest/Speakers"
      "\r\n    Controls: "
      "\r\n   Component: Speaker"
      "\r\n     Type=Src/Wave Out, Channels=2"
      "\r\n     Controls: "
      "\r\n      Volume: Type=Volume Fader"
      "\r\n      Mute: Type=Mute Switch"
      "\r\n   Component: Mic"
      "\r\n     Type=Src/Microphone, Channels=1"
      "\r\n     Controls: "
      "\r\n      Volume: Type=Volume Fader"
      "\r\n      Mute: Type=Mute Switch"
      "\r\n\r\n  Component: Capture"
      "\r\n    Type=Dest/Wave In"
      "\r\n    Controls: "
      "\r\n      Capture Source: Type=Multi-Select List"
      "\r\n      Auto Gain Control: Type=On/Off Switch"
      "\r\n   Component: Mic"
      "\r\n     Type=Src/Microphone, Channels=1"
      "\r\n     Controls: "
      "\r\n      Volume: Type=Volume Fader"
      "\r\n      Mute: Type=Mute Switch";
  EXPECT_EQ(expected, MixerReport(mixer));
}

TEST(MixerReportTest, CountsEveryCardAndListsOnlyThoseThatAnswer) {
  TableCard gone = HdaCard();
  gone.unavailable = true;
  TableMixerBackend backend({gone, PulseCard()});
  HardwareMixer mixer(backend);
  const std::string report = MixerReport(mixer);
  EXPECT_EQ(
      0u, report.find("Number of mixer devices: 2\r\n\r\n Mixer: PulseAudio"));
  EXPECT_EQ(std::string::npos, report.find("HDA"));
  EXPECT_NE(std::string::npos,
            report.find("Component: Master\r\n     Type=Src/Wave Out"));
}

TEST(MixerReportTest, KindNamesOutsideTheTablesAreUnknown) {
  EXPECT_STREQ("Dest/Voice In", LineKindName(8));
  EXPECT_STREQ("Unknown", LineKindName(9));
  EXPECT_STREQ("Src/Analog", LineKindName(4106));
  EXPECT_STREQ("Unknown", LineKindName(4107));
  EXPECT_STREQ("Milli-Time", ControlTypeName(MixerControlType::kMilliTime));
  EXPECT_STREQ("Peak Meter", ControlTypeName(MixerControlType::kPeakMeter));
}

}  // namespace

}  // namespace bw
