#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/mixer/LineLevels.h"
#include "platform/mixer/testing/TableMixerBackend.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

// The owner's levels: what the cards hold before the station touches them.
std::vector<TableCard> OwnersCards() { return {HdaCard(), Cm108Card()}; }

// Changes every value the file keeps, as a station run would.
void Scramble(TableMixerBackend& backend) {
  for (TableCard& card : backend.Tables()) {
    for (MixerElement& e : card.elements) {
      for (MixerSideValues* side : {&e.playback, &e.capture}) {
        for (long& v : side->volume) v = side->range.min;
        for (size_t i = 0; i < side->switch_on.size(); ++i)
          side->switch_on[i] = !side->switch_on[i];
      }
      for (unsigned& item : e.item_chosen)
        item = static_cast<unsigned>(e.items.size() - 1);
    }
  }
}

std::vector<MixerElement> ElementsOf(TableMixerBackend& backend, int card) {
  return backend.Tables()[static_cast<size_t>(card)].elements;
}

bool SameValues(const std::vector<MixerElement>& a,
                const std::vector<MixerElement>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].playback.volume != b[i].playback.volume ||
        a[i].playback.switch_on != b[i].playback.switch_on ||
        a[i].capture.volume != b[i].capture.volume ||
        a[i].capture.switch_on != b[i].capture.switch_on ||
        a[i].item_chosen != b[i].item_chosen) {
      return false;
    }
  }
  return true;
}

TEST(LineLevelsTest, RestoreBringsBackEveryCardsLevels) {
  TableMixerBackend backend(OwnersCards());
  const auto hda = ElementsOf(backend, 0), usb = ElementsOf(backend, 1);
  const std::string saved = LineLevelsText(backend);
  Scramble(backend);
  ASSERT_FALSE(SameValues(hda, ElementsOf(backend, 0)));
  const RestoreCounts counts = RestoreLineLevelsText(backend, saved);
  EXPECT_EQ(0, counts.skipped);
  EXPECT_TRUE(SameValues(hda, ElementsOf(backend, 0)));
  EXPECT_TRUE(SameValues(usb, ElementsOf(backend, 1)));
}

TEST(LineLevelsTest, EachRecordGoesToItsOwnCardWhateverItsNumberNow) {
  TableMixerBackend before(OwnersCards());
  const std::string saved = LineLevelsText(before);
  // After a reboot the adaptor is card 0 and a new card sits in between.
  TableMixerBackend after(
      {Cm108Card("Device", 0), Ac97Card(), HdaCard("PCH", 2)});
  Scramble(after);
  const auto ac97 = ElementsOf(after, 1);
  RestoreLineLevelsText(after, saved);
  EXPECT_TRUE(SameValues(ElementsOf(before, 1), ElementsOf(after, 0)));
  EXPECT_TRUE(SameValues(ElementsOf(before, 0), ElementsOf(after, 2)));
  EXPECT_TRUE(SameValues(ac97, ElementsOf(after, 1)));
}

TEST(LineLevelsTest, CardThatIsGoneIsSkipped) {
  TableMixerBackend before(OwnersCards());
  const std::string saved = LineLevelsText(before);
  TableMixerBackend after({Cm108Card()});
  Scramble(after);
  const RestoreCounts counts = RestoreLineLevelsText(after, saved);
  EXPECT_TRUE(SameValues(ElementsOf(before, 1), ElementsOf(after, 0)));
  EXPECT_GT(counts.skipped, 0);  // the codec's records
}

TEST(LineLevelsTest, DamagedFilesRestoreWhatTheyCan) {
  // Each text holds one good record, Speaker's level at 77, among damage.
  const std::string good = "volume\tSpeaker\t0\tplayback\tFront Left\t77\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"no header", "card\tDevice\n" + good},
      {"a field missing",
       "card\tDevice\nvolume\tSpeaker\t0\tplayback\t5\n" + good},
      {"a value that is no number",
       "card\tDevice\nvolume\tMic\t0\tcapture\tMono\tloud\n" + good},
      {"a switch neither on nor off",
       "card\tDevice\nswitch\tMic\t0\tcapture\tMono\tyes\n" + good},
      {"an unknown channel",
       "card\tDevice\nvolume\tMic\t0\tcapture\tLeft-ish\t3\n" + good},
      {"an unknown side",
       "card\tDevice\nvolume\tMic\t0\tsideways\tMono\t3\n" + good},
      {"an element the card lacks",
       "card\tDevice\nvolume\tBass\t0\tplayback\tMono\t3\n" + good},
      {"an item the element lacks",
       "card\tDevice\nitem\tSpeaker\t0\tcapture\tMono\tTape\n" + good},
      {"binary noise",
       std::string("\0\xff\t\t\x01\n", 6) + "card\tDevice\n" + good},
      {"records before any card", good + "card\tDevice\n" + good},
      {"a cut-off last line", "card\tDevice\n" + good + "volume\tMic\t0\tcapt"},
      {"CR LF line ends",
       "card\tDevice\r\nvolume\tSpeaker\t0\tplayback\tFront Left\t77\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableMixerBackend backend({Cm108Card()});
    RestoreLineLevelsText(backend, c.text);
    EXPECT_EQ(77, backend.Element(0, "Speaker").playback.volume[0]);
  }
  TableMixerBackend backend({Cm108Card()});
  const RestoreCounts empty = RestoreLineLevelsText(backend, "");
  EXPECT_EQ(0, empty.restored + empty.skipped);
}

TEST(LineLevelsTest, FileIsWrittenWholeAndReadBack) {
  TempFolder folder("levels");
  const std::string path = folder.File("LineLevels.dat");
  TableMixerBackend backend(OwnersCards());
  const auto hda = ElementsOf(backend, 0);
  ASSERT_TRUE(SaveLevels(backend, path).IsOk());
  struct stat st {};
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  Scramble(backend);
  RestoreCounts counts;
  ASSERT_TRUE(RestoreLevels(backend, path, &counts).IsOk());
  EXPECT_GT(counts.restored, 0);
  EXPECT_TRUE(SameValues(hda, ElementsOf(backend, 0)));

  EXPECT_EQ("kCannotReadLineLevels",
            RestoreLevels(backend, folder.File("none")).Key());
  EXPECT_EQ(
      "kCannotSaveLineLevels",
      SaveLevels(backend, folder.File("no/such/folder/LineLevels.dat")).Key());
}

TEST(LineLevelsTest, UnreadableCardAndUnwritableNamesAreLeftOut) {
  TableCard odd = Cm108Card();
  odd.elements[0].name = "Speaker\tLeft";
  TableCard gone = HdaCard();
  gone.unavailable = true;
  TableMixerBackend backend({gone, odd});
  const std::string text = LineLevelsText(backend);
  EXPECT_EQ(std::string::npos, text.find("PCH"));
  EXPECT_EQ(std::string::npos, text.find("Speaker"));
  EXPECT_NE(std::string::npos,
            text.find("volume\tMic\t0\tcapture\tMono\t10\n"));
}

}  // namespace

}  // namespace bw
