#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "link/ResponseCollector.h"

namespace bw {

namespace {

void Feed(ResponseCollector& collector, const std::string& block) {
  collector.Append(
      std::span(reinterpret_cast<const uint8_t*>(block.data()), block.size()));
}

// One exchange: the command and ending passed to Begin, then the blocks in order of arrival.
// `response` is compared only when `complete` is true.
struct AnswerCase {
  const char* what;
  const char* command;
  const char* terminator;
  std::vector<std::string> blocks;
  bool complete;
  const char* response;
};

// In the case where the first CR LF ends the answer, one block brings two lines, so both are kept;
// fed byte by byte, the answer would complete after the first line. In the split echo case, "AT"
// and "Z\r" join to "ATZ\r", which leaves nothing to test until "OK\r\n" arrives.
const AnswerCase kAnswerCases[] = {
    {"a verbose OK in one block", "ATE0", "\r\n", {"\r\nOK\r\n"}, true, "OK"},
    {"a verbose OK byte by byte",
     "ATE0",
     "\r\n",
     {"\r", "\n", "O", "K", "\r", "\n"},
     true,
     "OK"},
    {"the leading CR LF alone completes nothing",
     "ATE0",
     "\r\n",
     {"\r\n"},
     false,
     ""},
    {"the echo of the command is not the answer",
     "ATZ",
     "\r\n",
     {"AT", "Z\r", "\r\n", "OK\r\n"},
     true,
     "OK"},
    {"echo and answer in one block",
     "ATE0",
     "\r\n",
     {"ATE0\r\r\nOK\r\n"},
     true,
     "OK"},
    {"the first CR LF ends the answer",
     "ATI3",
     "\r\n",
     {"\r\nU.S. Robotics 56K\r\n\r\nOK\r\n"},
     true,
     "U.S. Robotics 56K\r\n\r\nOK"},
    {"first line alone with the default ending",
     "ATI3",
     "\r\n",
     {"\r\nSportster\r\n"},
     true,
     "Sportster"},
    {"OK CR LF ending waits for the OK",
     "ATI3",
     "OK\r\n",
     {"\r\nSportster 14400\r\n"},
     false,
     ""},
    {"OK CR LF ending completes at OK",
     "ATI3",
     "OK\r\n",
     {"\r\nSportster 14400\r\n", "\r\nOK\r\n"},
     true,
     "Sportster 14400"},
    {"ERROR completes any ending and stays",
     "AT+MS=?",
     "OK\r\n",
     {"\r\nERROR\r\n"},
     true,
     "ERROR"},
    {"ERROR after text keeps the text",
     "ATI3",
     "OK\r\n",
     {"\r\nLT V.92\r\nERROR\r\n"},
     true,
     "LT V.92\r\nERROR"},
    {"spaces are trimmed too", "ATE0", "\r\n", {"\r\n  OK \r\n"}, true, "OK"},
    {"blocks after completion are appended",
     "ATE0",
     "\r\n",
     {"\r\nOK\r\n", "\r\nRING\r\n"},
     true,
     "OK\r\nRING\r\n"},
};

TEST(ResponseCollectorTest, AnswersFollowTheTable) {
  for (const AnswerCase& c : kAnswerCases) {
    SCOPED_TRACE(c.what);
    ResponseCollector collector;
    collector.Begin(c.command, c.terminator);
    for (const std::string& block : c.blocks) Feed(collector, block);
    EXPECT_EQ(c.complete, collector.IsComplete());
    // An unfinished answer still holds its raw text, for example "\r\n", so the empty `response`
    // of those rows is not what Response would return.
    if (c.complete) {
      EXPECT_EQ(c.response, collector.Response());
    }
  }
}

TEST(ResponseCollectorTest, BeginForgetsThePreviousAnswer) {
  ResponseCollector collector;
  collector.Begin("ATZ");
  Feed(collector, "\r\nOK\r\n");
  // The second Begin must clear both the text and the flag; a flag left set would make a Wait for
  // ATE0 return at once with the answer to ATZ.
  collector.Begin("ATE0");
  EXPECT_FALSE(collector.IsComplete());
  EXPECT_EQ("", collector.Response());
}

TEST(ResponseCollectorTest, WaitEndsWhenTheReaderCompletesTheAnswer) {
  ResponseCollector collector;
  collector.Begin("ATE0");
  // Declared after the collector, so the thread is joined before the collector it refers to is
  // destroyed.
  std::jthread reader([&] { Feed(collector, "\r\nOK\r\n"); });
  // The 5000 ms are an upper limit: Wait returns as soon as the answer completes, also when the
  // thread finished before Wait was called.
  EXPECT_TRUE(collector.Wait(5000));
  EXPECT_EQ("OK", collector.Response());
}

TEST(ResponseCollectorTest, WaitRunsOutWithoutAnAnswer) {
  ResponseCollector collector;
  collector.Begin("ATE0");
  // The lead-in puts text into the collector without completing it, so the wait must depend on the
  // flag and not on text being there.
  Feed(collector, "\r\n");
  EXPECT_FALSE(collector.Wait(1));
}

}  // namespace

}  // namespace bw
