#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "link/HttpControlServer.h"
#include "link/testing/FakeStation.h"
#include "link/testing/HttpExchange.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// "owner:secret" and friends, as a browser sends them.
constexpr char kOwner[] = "Authorization: Basic b3duZXI6c2VjcmV0\r\n";
constexpr char kOwnerUpper[] = "AUTHORIZATION: BASIC b3duZXI6c2VjcmV0\r\n";
constexpr char kWrongPassword[] = "Authorization: Basic b3duZXI6U2VjcmV0\r\n";
constexpr char kOwnerNoPassword[] = "Authorization: Basic b3duZXI6\r\n";

std::string Post(const std::string& body, const std::string& extra = "") {
  return "POST / HTTP/1.0\r\nHost: station\r\n" + extra +
         "Content-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

class HttpControlServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station_.Answer(loop_);
    server_ = std::make_unique<HttpControlServer>(loop_, Limits());
    server_->SetBlockedReport([this](const std::string& address) {
      std::lock_guard lock(mutex_);
      blocked_.push_back(address);
    });
    ASSERT_TRUE(server_->Start(0));
    port_ = server_->Port();
    ASSERT_NE(0, port_);
  }
  void TearDown() override { server_.reset(); }

  virtual HttpLimits Limits() const { return {}; }

  // Runs `client` on a thread of its own while this thread, the station's,
  // answers the server's messages.
  template <typename F>
  auto WhileStationRuns(F client) {
    auto result = std::async(std::launch::async, std::move(client));
    while (result.wait_for(1ms) != std::future_status::ready) loop_.Settle();
    return result.get();
  }
  HttpReply Fetch(const std::string& request) {
    return WhileStationRuns([&] { return Exchange(port_, request); });
  }
  std::vector<std::string> Blocked() {
    std::lock_guard lock(mutex_);
    return blocked_;
  }

  VirtualTimeLoop loop_;
  FakeStation station_;
  std::unique_ptr<HttpControlServer> server_;
  uint16_t port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> blocked_;  // guarded by mutex_
};

TEST_F(HttpControlServerTest, RequestsFollowThePageRules) {
  struct Case {
    const char* what;
    const char* user;
    const char* password;
    std::string request;
    int status;
    std::vector<RecordedCommand> commands;
    const char* body_has;
  };
  const std::vector<Case> cases = {
      {"no credentials configured",
       "",
       "",
       "GET / HTTP/1.0\r\n\r\n",
       200,
       {},
       "<h1>Bellwarden - W1AW</h1>"},
      {"no credentials configured, some sent",
       "",
       "",
       std::string("GET / HTTP/1.0\r\n") + kWrongPassword + "\r\n",
       200,
       {},
       "<h1>Bellwarden - W1AW</h1>"},
      {"user without password refuses even an empty password",
       "owner",
       "",
       std::string("GET / HTTP/1.0\r\n") + kOwnerNoPassword + "\r\n",
       401,
       {},
       "The credentials supplied are not correct."},
      {"Basic",
       "owner",
       "secret",
       std::string("GET / HTTP/1.0\r\n") + kOwner + "\r\n",
       200,
       {},
       "<h1>Bellwarden - W1AW</h1>"},
      {"BASIC, header name in capitals",
       "owner",
       "secret",
       std::string("GET / HTTP/1.0\r\n") + kOwnerUpper + "\r\n",
       200,
       {},
       "<h1>Bellwarden - W1AW</h1>"},
      {"wrong password",
       "owner",
       "secret",
       Post("", kWrongPassword),
       401,
       {},
       "The credentials supplied are not correct."},
      {"query fields change nothing",
       "",
       "",
       "GET /?tx=on HTTP/1.0\r\n\r\n",
       200,
       {},
       "name=\"TX\" checked"},
      {"empty POST switches the ticked flags off",
       "",
       "",
       Post(""),
       200,
       {{kSetTransmitterEnabled, 0, ""}, {kSetAnnouncementsEnabled, 0, ""}},
       "<b>Transmitter disabled.</b><br><b>Announcements disabled.</b><br>"},
      {"CW test and a lower-cased event",
       "",
       "",
       Post("TX=on&Annc=on&CWTest=on&evt_Morning=on"),
       200,
       {{kSendCwText, 0, "VVV"}, {kRunEventByName, 0, "morning"}},
       "<b>CW test sent.</b><br><b>Started event \"morning\".</b><br>"},
      {"other page",
       "",
       "",
       "GET /index.htm HTTP/1.0\r\n\r\n",
       404,
       {},
       "The requested page was not found.  Please check the URL and try "
       "again."},
      {"request line without a version", "", "", "GET /\r\n\r\n", 400, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    station_.SetStatus(FakeStation().Status());
    server_->SetCredentials(c.user, c.password);
    const HttpReply reply = Fetch(c.request);
    EXPECT_EQ(c.status, reply.status) << reply.raw;
    EXPECT_EQ(c.commands, station_.TakeCommands());
    EXPECT_NE(std::string::npos, reply.body.find(c.body_has)) << reply.body;
    if (c.status == 400) continue;  // the library's own answer
    EXPECT_TRUE(reply.raw.starts_with("HTTP/1.0 ")) << reply.raw;
    EXPECT_TRUE(reply.HasHeader("Content-type: text/html")) << reply.headers;
    EXPECT_EQ(c.status == 401,
              reply.HasHeader("WWW-Authenticate: Basic realm=\"Bellwarden\""));
  }
}

TEST_F(HttpControlServerTest, SecondPostWithTheSameTicksDoesNothing) {
  const HttpReply first = Fetch(Post("Annc=on"));
  EXPECT_NE(std::string::npos,
            first.body.find("<b>Transmitter disabled.</b><br><p>"));
  EXPECT_EQ(1u, station_.TakeCommands().size());
  const HttpReply second = Fetch(Post("Annc=on"));
  EXPECT_EQ(200, second.status);
  EXPECT_TRUE(station_.TakeCommands().empty());
  EXPECT_NE(std::string::npos, second.body.find("</h1>\r\n<a href=\"/\">"
                                                "[Refresh]</a><p>\r\n<p>\r\n"));
}

TEST_F(HttpControlServerTest, StatusJsonNeedsTheCredentialsToo) {
  server_->SetCredentials("owner", "secret");
  EXPECT_EQ(401, Fetch("GET /status.json HTTP/1.0\r\n\r\n").status);
  const HttpReply reply =
      Fetch(std::string("GET /status.json HTTP/1.0\r\n") + kOwner + "\r\n");
  EXPECT_EQ(200, reply.status);
  EXPECT_TRUE(reply.HasHeader("Content-type: application/json"));
  EXPECT_NE(std::string::npos, reply.body.find("\"callsign\": \"W1AW\""));
}

TEST_F(HttpControlServerTest, CrossSitePostIsRefusedSameSiteServed) {
  const HttpReply cross = Fetch(Post("", "Origin: http://evil.example\r\n"));
  EXPECT_EQ(403, cross.status);
  EXPECT_TRUE(station_.TakeCommands().empty());
  const HttpReply referer =
      Fetch(Post("", "Referer: http://evil.example/page\r\n"));
  EXPECT_EQ(403, referer.status);
  EXPECT_TRUE(station_.TakeCommands().empty());
  const HttpReply same = Fetch(Post("", "Origin: http://station\r\n"));
  EXPECT_EQ(200, same.status);
  EXPECT_EQ(2u, station_.TakeCommands().size());
}

TEST_F(HttpControlServerTest, BodyOverTheCapIsRefusedWithoutReadingIt) {
  // Only the header is sent: the answer must come without the body.
  const HttpReply reply =
      Fetch("POST / HTTP/1.0\r\nContent-Length: 65537\r\n\r\n");
  EXPECT_EQ(413, reply.status) << reply.raw;
  EXPECT_TRUE(station_.TakeCommands().empty());
  const HttpReply huge = Fetch(
      "POST / HTTP/1.0\r\nContent-Length: 99999999999999999999999999\r\n\r\n");
  EXPECT_EQ(413, huge.status) << huge.raw;
  // Exactly at the cap is served.
  const std::string body = "TX=on&Annc=on&x=" + std::string(65536 - 16, 'a');
  EXPECT_EQ(200, Fetch(Post(body)).status);
  EXPECT_TRUE(station_.TakeCommands().empty());
}

TEST_F(HttpControlServerTest, ChunkedBodyOverTheCapIsRefused) {
  // A body without a length: what passes the cap is dropped, not kept.
  std::string request =
      "POST / HTTP/1.1\r\nHost: station\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 17; ++i)
    request += "1000\r\n" + std::string(4096, 'a') + "\r\n";
  request += "0\r\n\r\n";
  const HttpReply reply = Fetch(request);
  EXPECT_EQ(413, reply.status) << reply.headers;
  EXPECT_TRUE(station_.TakeCommands().empty());
}

TEST_F(HttpControlServerTest, HeaderBlockOverTheCapGets431) {
  const std::string big(8 * 1024, 'x');
  EXPECT_EQ(431, Fetch("GET / HTTP/1.0\r\nX-Big: " + big + "\r\n\r\n").status);
  EXPECT_EQ(431, Fetch("GET /" + big + " HTTP/1.0\r\n\r\n").status);
  const std::string fits(7 * 1024, 'x');
  EXPECT_EQ(200,
            Fetch("GET / HTTP/1.0\r\nX-Fits: " + fits + "\r\n\r\n").status);
}

TEST_F(HttpControlServerTest, FiveFailedLoginsBlockTheAddressForTenMinutes) {
  server_->SetCredentials("owner", "secret");
  const std::string good = std::string("GET / HTTP/1.0\r\n") + kOwner + "\r\n";
  const std::string bad =
      std::string("GET / HTTP/1.0\r\n") + kWrongPassword + "\r\n";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(401, Fetch(bad).status) << i;
  const HttpReply blocked = Fetch(good);
  EXPECT_EQ(429, blocked.status);  // even with the right password
  EXPECT_TRUE(blocked.HasHeader("Retry-After: 600")) << blocked.headers;
  EXPECT_EQ(429, Fetch(bad).status);
  EXPECT_EQ(std::vector<std::string>{"127.0.0.1"}, Blocked());  // once
  loop_.RunFor(LoginGuard::kBlockMs);
  EXPECT_EQ(200, Fetch(good).status);
  EXPECT_EQ(1u, Blocked().size());
}

TEST_F(HttpControlServerTest, StartFailsOnAPortInUse) {
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = 0;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(0, ::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a));
  ASSERT_EQ(0, ::listen(other, 1));
  socklen_t size = sizeof a;
  ::getsockname(other, reinterpret_cast<sockaddr*>(&a), &size);
  EXPECT_FALSE(server_->Start(ntohs(a.sin_port)));
  EXPECT_FALSE(server_->IsRunning());
  ::close(other);
}

TEST_F(HttpControlServerTest, StartAgainMovesToTheNewPort) {
  const uint16_t first = port_;
  ASSERT_TRUE(server_->Start(0));
  port_ = server_->Port();
  EXPECT_EQ(200, Fetch("GET / HTTP/1.0\r\n\r\n").status);
  if (port_ != first) {
    EXPECT_EQ(-1, ConnectToServer(first));
  }
  server_->Stop();
  EXPECT_EQ(0, server_->Port());
  EXPECT_EQ(-1, ConnectToServer(port_));
}

TEST_F(HttpControlServerTest, StopEndsWhileARequestWaitsForTheStation) {
  // Nobody answers the loop: the request stays waiting for the station.
  auto client = std::async(std::launch::async, [this] {
    return Exchange(port_, "GET / HTTP/1.0\r\n\r\n");
  });
  while (server_->Answering() == 0) std::this_thread::sleep_for(1ms);
  server_->Stop();
  const HttpReply reply = client.get();
  // Either the station answered during the stop, or the page says it could
  // not; the connection never hangs.
  EXPECT_TRUE(reply.status == 200 || reply.status == 503) << reply.raw;
  EXPECT_TRUE(reply.closed);
}

TEST_F(HttpControlServerTest, SlowClientsDoNotDelayANormalRequest) {
  // 20 clients that send a byte a second and never finish their header.
  std::atomic<bool> done{false};
  std::vector<std::thread> slow;
  std::atomic<int> connected{0};
  for (int i = 0; i < 20; ++i) {
    slow.emplace_back([&] {
      const int fd = ConnectToServer(port_);
      if (fd < 0) return;
      ++connected;
      const std::string header = "GET / HTTP/1.0\r\nX-Slow: aaaaaaaaaaaa";
      for (size_t k = 0; k < header.size() && !done; ++k) {
        SendAll(fd, header.substr(k, 1));
        for (int t = 0; t < 100 && !done; ++t)
          std::this_thread::sleep_for(10ms);
      }
      ::close(fd);
    });
  }
  while (connected < 20) std::this_thread::sleep_for(1ms);
  const auto start = std::chrono::steady_clock::now();
  const HttpReply reply = Fetch("GET / HTTP/1.0\r\n\r\n");
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  for (std::thread& t : slow) t.join();
  EXPECT_EQ(200, reply.status);
  EXPECT_LT(took, 1s);
}

// Random request lines, headers, bodies and lengths.
std::string MalformedRequest(std::mt19937& random) {
  auto pick = [&](const std::vector<std::string>& options) {
    std::uniform_int_distribution<size_t> d(0, options.size() - 1);
    return options[d(random)];
  };
  auto junk = [&](size_t max) {
    std::uniform_int_distribution<size_t> length(0, max);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(length(random), ' ');
    for (char& c : s) c = static_cast<char>(byte(random));
    return s;
  };
  std::string r =
      pick({"GET", "POST", "PUT", "get", "", "DELETE", "\x01"}) +
      pick({" ", "  ", "", "\t"}) +
      pick({"/", "/?", "/%", "/%4", "/?tx=on&&=", "*", "", "/status.json",
            "//../etc/passwd"}) +
      pick({"", junk(20)}) +
      pick({" HTTP/1.0", " HTTP/1.1", "", " HTTP/9.9", " HTTP/1.0 x"}) +
      pick({"\r\n", "\n", "\r", ""});
  std::uniform_int_distribution<int> count(0, 6);
  for (int i = count(random); i > 0; --i) {
    r += pick({"Content-Length: ", "Authorization: ", "Host: ", "X", ": ",
               "Transfer-Encoding: ", "Origin: "}) +
         pick({"0", "5", "-1", "99999999999999999999", "chunked", "Basic ",
               "Basic b3duZXI6", "basic !!!!", junk(40)}) +
         pick({"\r\n", "\n", ""});
  }
  r += pick({"\r\n", "\n\n", "", "\r\n\r\n"});
  r += pick({"", "TX=on", junk(200), "0\r\n\r\n", "5\r\nabc"});
  return r;
}

TEST_F(HttpControlServerTest, MalformedRequestsLeaveTheStationAnswering) {
  server_->SetCredentials("owner", "secret");
  std::mt19937 random(20270102);
  const int answered = WhileStationRuns([&] {
    int n = 0;
    for (int i = 0; i < 1000; ++i) {
      const HttpReply reply =
          Exchange(port_, MalformedRequest(random), 10000, true);
      n += reply.closed;
    }
    return n;
  });
  EXPECT_EQ(1000, answered);  // every connection ended, none hung
  EXPECT_TRUE(station_.TakeCommands().empty());
  loop_.RunFor(LoginGuard::kBlockMs);  // the guessing limit has kicked in
  const HttpReply reply = Fetch(std::string("POST / HTTP/1.0\r\n") + kOwner +
                                "Content-Length: 13\r\n\r\nTX=on&Annc=on");
  EXPECT_EQ(200, reply.status);
}

class HttpControlServerTimeoutTest : public HttpControlServerTest {
 protected:
  HttpLimits Limits() const override {
    HttpLimits limits;
    limits.header_timeout_ms = 300;
    limits.body_timeout_ms = 300;
    return limits;
  }
};

TEST_F(HttpControlServerTimeoutTest, SlowHeaderOrBodyIsCutOff) {
  struct Case {
    const char* what;
    std::string start;  // sent at once; then a byte every 50 ms
  };
  const Case cases[] = {
      {"header that never ends", "GET / HTTP/1.0\r\nX: "},
      {"body shorter than its length",
       "POST / HTTP/1.0\r\nContent-Length: 1000\r\n\r\nTX=on"},
      {"idle after connecting", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = ConnectToServer(port_);
    ASSERT_GE(fd, 0);
    SendAll(fd, c.start);
    bool closed = false;
    // Far more than the limits: the server must cut the client off.
    for (int i = 0; i < 200 && !closed; ++i) {
      if (!c.start.empty()) SendAll(fd, "a");
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char b[256];
        closed = ::recv(fd, b, sizeof b, 0) <= 0;
      }
    }
    ::close(fd);
    EXPECT_TRUE(closed);
  }
  EXPECT_TRUE(station_.TakeCommands().empty());
}

}  // namespace
}  // namespace bw
