#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "link/ControlPage.h"
#include "link/testing/FakeStation.h"
#include "resources/ControlPageTemplate.h"

namespace bw {
namespace {

HttpRequest Get(const std::string& target) {
  HttpRequest r;
  r.method = HttpMethod::kGet;
  r.version = "HTTP/1.0";
  r.SetTarget(target);
  return r;
}

HttpRequest Post(const std::string& body) {
  HttpRequest r = Get("/");
  r.method = HttpMethod::kPost;
  r.body = body;
  ParseFields(body, r.form_fields);
  return r;
}

// A station that stopped answering (the server is stopping).
class GoneStation final : public StationLink {
 public:
  bool QueryStatus(StationStatus&) override { return false; }
  bool RemoteCommand(RemoteCommandCode, int, const std::string&) override {
    return false;
  }
};

TEST(ControlPageTest, TemplateIsTwentyThreeLinesEndedByCrLf) {
  const std::string_view page = ControlPageTemplate();
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < page.size();) {
    const size_t end = page.find("\r\n", at);
    ASSERT_NE(std::string_view::npos, end) << "a line without CR LF";
    lines.push_back(page.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(23u, lines.size());
  EXPECT_EQ("<HTML>", lines[0]);
  EXPECT_TRUE(lines[2].starts_with("<META NAME=\"GENERATOR\" Content=\""));
  EXPECT_EQ("<TITLE>Bellwarden - Control Link Menu</TITLE>", lines[3]);
  EXPECT_EQ("<h1>Bellwarden - <%=call%></h1>", lines[6]);
  EXPECT_EQ("", lines[12]);
  EXPECT_EQ("<form method=post action=\"/\">", lines[13]);
  EXPECT_EQ("<input type=radio name=\"CWTest\">Send CW Test<br>", lines[15]);
  EXPECT_EQ("", lines[20]);
  EXPECT_EQ("</HTML>", lines[22]);
}

TEST(ControlPageTest, PageFillsEveryPlaceholder) {
  FakeStation station;
  StationStatus s = station.Status();
  s.event_names = {"Morning", "Net Reminder"};
  s.next_event_text = "Next Event: Morning [Tomorrow 7:00 AM]";
  station.SetStatus(s);
  const HttpResponse r = ControlPage::Handle(Get("/"), {}, station);
  EXPECT_EQ(200, r.status);
  EXPECT_EQ("OK", r.status_text);
  EXPECT_EQ("text/html", r.content_type);
  EXPECT_EQ(std::string::npos, r.body.find("<%=")) << r.body;
  EXPECT_NE(std::string::npos, r.body.find("<h1>Bellwarden - W1AW</h1>\r\n"));
  EXPECT_NE(std::string::npos,
            r.body.find("<p>\r\nLast Transmission: [never]<br>Last ID: "
                        "[never]<br>Autopatch: Idle<p>\r\n"));
  EXPECT_NE(std::string::npos,
            r.body.find("Next Event: Morning [Tomorrow 7:00 AM]<hr>\r\n"));
  EXPECT_NE(std::string::npos,
            r.body.find("<input type=checkbox name=\"TX\" checked>Transmitter "
                        "Enabled<br><input type=checkbox name=\"Annc\" "
                        "checked>Announcements Enabled<br><p>\r\n"));
  EXPECT_NE(std::string::npos,
            r.body.find("<input type=radio name=\"evt_Net Reminder\"><font "
                        "color=blue>Run Event: &quot;Net "
                        "Reminder&quot;</font><br>"));
  EXPECT_EQ(std::string::npos, r.body.find("Forward Patch"));
}

TEST(ControlPageTest, PatchSwitchesOnlyWithAPatchDevice) {
  FakeStation station;
  ControlPageSettings settings;
  settings.patch_device = true;
  const HttpResponse r = ControlPage::Handle(Get("/"), settings, station);
  EXPECT_NE(std::string::npos,
            r.body.find("<input type=checkbox name=\"Fwd\" >Forward Patch "
                        "Enabled<br><input type=checkbox name=\"Rev\" "
                        ">Reverse Patch Enabled<br>"));
}

TEST(ControlPageTest, FormRunsItsCommandsInOrder) {
  struct Case {
    const char* what;
    const char* body;
    bool patch_device;
    std::vector<RecordedCommand> commands;
    const char* messages;
  };
  const Case cases[] = {
      {"empty body switches ticked flags off",
       "",
       false,
       {{kSetTransmitterEnabled, 0, ""}, {kSetAnnouncementsEnabled, 0, ""}},
       "<b>Transmitter disabled.</b><br><b>Announcements disabled.</b><br>"},
      {"same ticks change nothing", "TX=on&Annc=on", false, {}, ""},
      {"a box counts when present, whatever its value",
       "TX=&Annc=off",
       false,
       {},
       ""},
      {"CW test and an event",
       "TX=on&Annc=on&CWTest=on&evt_Morning=on",
       false,
       {{kSendCwText, 0, "VVV"}, {kRunEventByName, 0, "morning"}},
       "<b>CW test sent.</b><br><b>Started event \"morning\".</b><br>"},
      {"a radio without a value does nothing",
       "TX=on&Annc=on&cwtest=&evtstop=",
       false,
       {},
       ""},
      {"stop the running event",
       "TX=on&Annc=on&evtstop=on",
       false,
       {{kStopRunningEvent, 0, ""}},
       "<b>Event stopped.</b><br>"},
      {"patch switches ignored without a device",
       "TX=on&Annc=on&Fwd=on",
       false,
       {},
       ""},
      {"patch switches with a device",
       "TX=on&Annc=on&Fwd=on",
       true,
       {{kSetForwardPatchEnabled, 1, ""}},
       "<b>Forward patch enabled.</b><br>"},
      {"one event per request, the first by name",
       "TX=on&Annc=on&evt_b=on&evt_a=on",
       false,
       {{kRunEventByName, 0, "a"}},
       "<b>Started event \"a\".</b><br>"},
      {"all at once, in the fixed order",
       "evt_x=on&evtstop=on&cwtest=on&rev=on",
       true,
       {{kSetTransmitterEnabled, 0, ""},
        {kSetAnnouncementsEnabled, 0, ""},
        {kSetReversePatchEnabled, 1, ""},
        {kSendCwText, 0, "VVV"},
        {kStopRunningEvent, 0, ""},
        {kRunEventByName, 0, "x"}},
       "<b>Transmitter disabled.</b><br><b>Announcements disabled.</b><br>"
       "<b>Reverse patch enabled.</b><br><b>CW test sent.</b><br>"
       "<b>Event stopped.</b><br><b>Started event \"x\".</b><br>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStation station;
    ControlPageSettings settings;
    settings.patch_device = c.patch_device;
    const HttpResponse r = ControlPage::Handle(Post(c.body), settings, station);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(c.commands, station.TakeCommands());
    EXPECT_NE(std::string::npos,
              r.body.find("<p>\r\n" + std::string(c.messages) + "<p>\r\n"))
        << r.body;
  }
}

TEST(ControlPageTest, PageShowsTheStateAfterTheCommands) {
  FakeStation station;
  const HttpResponse r = ControlPage::Handle(Post("Annc=on"), {}, station);
  EXPECT_NE(std::string::npos,
            r.body.find("<input type=checkbox name=\"TX\" >Transmitter"));
}

TEST(ControlPageTest, QueryFieldsChangeNothing) {
  FakeStation station;
  const HttpResponse r =
      ControlPage::Handle(Get("/?tx=on&cwtest=on"), {}, station);
  EXPECT_EQ(200, r.status);
  EXPECT_TRUE(station.TakeCommands().empty());
}

TEST(ControlPageTest, OutsideTextsAreEscaped) {
  FakeStation station;
  StationStatus s = station.Status();
  s.callsign = "<script>x</script>";
  s.event_names = {"\"><img src=x onerror=alert(1)>"};
  s.patch_state_text = "<i>";
  s.next_event_text = "Next Event: <b>";
  station.SetStatus(s);
  const HttpResponse r =
      ControlPage::Handle(Post("TX=on&Annc=on&evt_%3Cb%3E=on"), {}, station);
  EXPECT_EQ(std::string::npos, r.body.find("<script>"));
  EXPECT_EQ(std::string::npos, r.body.find("<img"));
  EXPECT_EQ(std::string::npos, r.body.find("<i>"));
  EXPECT_EQ(std::string::npos, r.body.find("Next Event: <b>"));
  EXPECT_NE(std::string::npos, r.body.find("Started event \"&lt;b&gt;\""));
  EXPECT_NE(std::string::npos, r.body.find("name=\"evt_&quot;&gt;&lt;img src=x "
                                           "onerror=alert(1)&gt;\""));
}

TEST(ControlPageTest, RefusalsRunNothing) {
  struct Case {
    const char* what;
    HttpRequest request;
    ControlPageSettings settings;
    int status;
    const char* status_text;
    const char* body;
  };
  ControlPageSettings locked;
  locked.user = "owner";
  locked.password = "secret";
  HttpRequest cross = Post("");
  cross.headers = {{"host", "station"}, {"origin", "http://evil.example"}};
  HttpRequest wrong = Post("");
  wrong.user = "owner";
  wrong.password = "Secret";
  const Case cases[] = {
      {"other page",
       Get("/index.htm"),
       {},
       404,
       "Not found",
       "The requested page was not found.  Please check the URL and try "
       "again."},
      {"no credentials", Post(""), locked, 401, "Unauthorized",
       "The credentials supplied are not correct."},
      {"wrong password", wrong, locked, 401, "Unauthorized",
       "The credentials supplied are not correct."},
      {"cross-site form",
       cross,
       {},
       403,
       "Forbidden",
       "Requests from pages of other sites are refused."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStation station;
    const HttpResponse r = ControlPage::Handle(c.request, c.settings, station);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.status_text, r.status_text);
    EXPECT_EQ(c.body, r.body);
    EXPECT_EQ("text/html", r.content_type);
    EXPECT_TRUE(station.TakeCommands().empty());
    EXPECT_EQ(c.status == 401, r.failed_login);
    if (c.status == 401) {
      ASSERT_EQ(1u, r.headers.size());
      EXPECT_EQ("WWW-Authenticate", r.headers[0].first);
      EXPECT_EQ("Basic realm=\"Bellwarden\"", r.headers[0].second);
    }
  }
}

TEST(ControlPageTest, StationThatStoppedAnsweringGives503) {
  GoneStation station;
  EXPECT_EQ(503, ControlPage::Handle(Get("/"), {}, station).status);
  EXPECT_EQ(503, ControlPage::Handle(Post(""), {}, station).status);
}

TEST(ControlPageTest, TimesInLocalDateAndTimeOfDay) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ("[never]", ControlPage::TimeText(0, false));
  EXPECT_EQ("11/14/23 10:13 PM", ControlPage::TimeText(1700000000, false));
  EXPECT_EQ("11/14/23 22:13", ControlPage::TimeText(1700000000, true));
  EXPECT_EQ("11/15/23 9:05 AM", ControlPage::TimeText(1700039100, false));
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(ControlPageTest, StatusJsonCarriesTheSnapshot) {
  FakeStation station;
  StationStatus s = station.Status();
  s.mode_text = "Repeater";
  s.transmitter_keyed = true;
  s.last_transmission = 1700000000;
  s.event_names = {"Morning", "bad \xff name"};
  station.SetStatus(s);
  const HttpResponse r = ControlPage::Handle(Get("/status.json"), {}, station);
  EXPECT_EQ(200, r.status);
  EXPECT_EQ("application/json", r.content_type);
  const nlohmann::json doc = nlohmann::json::parse(r.body);
  EXPECT_EQ("W1AW", doc["callsign"]);
  EXPECT_EQ("Repeater", doc["mode"]);
  EXPECT_EQ(true, doc["transmitter_enabled"]);
  EXPECT_EQ(true, doc["transmitter_keyed"]);
  EXPECT_EQ(false, doc["carrier"]);
  EXPECT_EQ("2023-11-14T22:13:20Z", doc["last_transmission"]);
  EXPECT_TRUE(doc["last_identification"].is_null());
  EXPECT_EQ("Idle", doc["patch_state"]);
  EXPECT_EQ(true, doc["announcements_enabled"]);
  EXPECT_EQ(false, doc["forward_patch_enabled"]);
  ASSERT_EQ(2u, doc["events"].size());
  EXPECT_EQ("Morning", doc["events"][0]);
  EXPECT_TRUE(station.TakeCommands().empty());
}

}  // namespace
}  // namespace bw
