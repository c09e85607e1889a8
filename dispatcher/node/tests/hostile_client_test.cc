// Hostile clients at the client port: each ends as the port's rules say, the event log
// holds at most the limit of one peer's entries, and a well-behaved client then logs in,
// monitors and places a call. Time runs on a fake clock; the node's step is driven by hand.
#include <functional>

#include "client_fixture.h"
#include "korvane/dispatcher/client_door.h"
#include "korvane/dispatcher/peer_event_limit.h"
#include "korvane/gen/operations.h"
#include "korvane/platform/clock.h"

namespace korvane::dispatcher {
namespace {

// Declared ahead because the two types need each other: a case takes the fixture by reference, and
// the fixture returns a list of cases.
class HostileClientTest;
struct HostileCase {
  const char* name;
  std::function<void(HostileClientTest&)> run;
};

// A frame starts with 26 and two length octets with the top bit set: 80 00 announces an empty
// body, 80 01 a body of one octet. FF FF announces a body of which nothing follows.
const Octets kHalfFrame = Hex("26 FF FF");
const Octets kEmptyFrame = Hex("26 80 00");
const Octets kReloadFrame = Hex("26 80 01 41");

// The copies are joined without a gap, so one Receive hands the connection many frames at once.
Octets Repeated(const Octets& frame, std::size_t times) {
  Octets all;
  all.reserve(frame.size() * times);
  for (std::size_t i = 0; i < times; ++i) all.insert(all.end(), frame.begin(), frame.end());
  return all;
}

class HostileClientTest : public ClientConnectionTest {
 public:
  // The cases run inside the fixture's own code, with its access.
  static std::vector<HostileCase> Cases();

 protected:
  // Seconds of the fake clock, the node's step once a second.
  void Seconds(int count) {
    // The clock moves before the timer runs, so the node's step sees the new time, and the loop is
    // polled last to carry out what the step left to it. Single seconds matter: one jump of 30
    // would run the step only once and hide when a deadline fell.
    for (int i = 0; i < count; ++i) {
      clock.Advance(std::chrono::seconds(1));
      node.OnTimer(0);
      loop.Poll();
    }
  }
  // Counts since the trace began, one per matching line, so a case has to compare with a count
  // taken earlier.
  std::size_t Loads() const {
    std::size_t loads = 0;
    for (const std::string& line : trace.Lines()) loads += line.find("< Load") != std::string::npos;
    return loads;
  }
  // The user name is the configured one, so the password alone is the reason for the refusal.
  Octets WrongLogin() const { return Frame(Encode(pbx_node_sim::MakeAarq(tsp.sUser, "wrong"))); }

  platform::FakeClock clock;
  // Holds a reference to the clock, so it is declared after it and destroyed before it.
  platform::ScopedClockForTest useClock{clock};
};

std::vector<HostileCase> HostileClientTest::Cases() {
  // Each case gets its fixture as an argument, since the list is made without a fixture object
  // when the tests are registered.
  return {
      {"HalfAFrameThenSilence",
       [](HostileClientTest& t) {
         Peer& peer = t.Connect();
         t.Receive(peer, kHalfFrame);
         // The deadline is 30 seconds: still listed after 29 steps, gone with the next.
         t.Seconds(29);
         EXPECT_TRUE(t.Listed(peer));
         t.Seconds(1);
         EXPECT_FALSE(t.Listed(peer)) << "closed at the login deadline";
       }},
      {"ASlowLogin",
       [](HostileClientTest& t) {
         Peer& peer = t.Connect();
         const Octets login = Frame(Encode(pbx_node_sim::MakeAarq(t.tsp.sUser, t.tsp.sPassword)));
         std::size_t sent = 0;
         // The login is valid but arrives at one octet a second, and arriving octets do not extend
         // the deadline. The 30th octet is followed by the 30th second, which closes the
         // connection, so sent ends at 30. The login must be longer than that for the case to mean
         // anything.
         for (; sent < login.size() && t.Listed(peer); ++sent) {
           t.Receive(peer, Octets{login[sent]});
           t.Seconds(1);
         }
         EXPECT_FALSE(t.Listed(peer));
         EXPECT_EQ(sent, 30u);
         EXPECT_TRUE(peer.frames.empty()) << "never answered";
       }},
      {"AFloodOfEmptyFrames",
       [](HostileClientTest& t) {
         // 100,000 frames in all, 5,000 per connection.
         for (int connection = 0; connection < 20; ++connection) {
           Peer& peer = t.Connect();
           t.Receive(peer, Repeated(kEmptyFrame, 100000 / 20));
           EXPECT_FALSE(t.Listed(peer)) << "closed after the first frame it cannot follow";
         }
         // The clock stands still in this case, so the losses of all 20 connections fall into one
         // window and the log stops exactly at the limit.
         EXPECT_EQ(t.Texts(kEventMessageLost).size(), PeerEventLimit::kRecordsPerWindow);
       }},
      {"GarbageThenAValidLoginOnANewConnection",
       [](HostileClientTest& t) {
         Peer& garbage = t.Connect();
         // An empty frame, then a correctly framed body of six octets, in one delivery.
         t.Receive(garbage, Hex("26 80 00 26 80 06 60 04 80 02 41 42"));
         EXPECT_FALSE(t.Listed(garbage));
         Peer& peer = t.Associated(/*established=*/true);
         t.LogIn(peer);
         ASSERT_FALSE(peer.frames.empty());
         EXPECT_TRUE(Contains(peer.frames[0], kAcceptedResult));
         EXPECT_TRUE(peer.connection->IsLoggedIn());
       }},
      {"SeventyConnectionsWithoutALogin",
       [](HostileClientTest& t) {
         std::size_t admitted = 0;
         // A connection that is turned away shows as a null pointer in the peer, so the sum counts
         // only those admitted.
         for (int i = 0; i < 70; ++i) admitted += t.Connect().connection != nullptr ? 1 : 0;
         EXPECT_EQ(admitted, ClientDoor::kDefaultMaxUnauthenticated);
         EXPECT_EQ(t.node.ClientCountForTest(), ClientDoor::kDefaultMaxUnauthenticated);
         t.Seconds(30);
         EXPECT_EQ(t.node.ClientCountForTest(), 0u) << "all closed at the login deadline";
       }},
      {"TwentyWrongPasswords",
       [](HostileClientTest& t) {
         // Attempts count from 1, so the first kFreeFailures are not checked for a delay. Later
         // ones must have no answer right after the login arrives, and get it while time runs on.
         for (int attempt = 1; attempt <= 20; ++attempt) {
           Peer& peer = t.Connect();
           t.Receive(peer, t.WrongLogin());
           if (attempt > static_cast<int>(ClientDoor::kFreeFailures)) {
             EXPECT_TRUE(peer.frames.empty()) << "attempt " << attempt << " waits";
           }
           // Ends as soon as the node has closed the peer. The bound of 20 seconds stays below the
           // login deadline of 30, so a missing answer fails the next check instead of looping on.
           for (int second = 0; second < 20 && t.Listed(peer); ++second) t.Seconds(1);
           ASSERT_EQ(peer.frames.size(), 1u) << "attempt " << attempt;
           EXPECT_TRUE(Contains(peer.frames[0], kAuthenticationFailure));
         }
         // The refusals of one address are limited; the note that logins wait comes once.
         const auto texts = t.Texts(kEventLoginRefused);
         EXPECT_LE(texts.size(), PeerEventLimit::kRecordsPerWindow + 1);
         EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                 [](const std::string& text) {
                                   return text.find("wait before they are answered") !=
                                          std::string::npos;
                                 }),
                   1);
       }},
      {"TwoThousandReloadFrames",
       [](HostileClientTest& t) {
         Peer& peer = t.Connect();
         // Taken after connecting, so loads from the set-up are not counted as the client's.
         const std::size_t before = t.Loads();
         t.Receive(peer, Repeated(kReloadFrame, 2000));
         EXPECT_EQ(t.Loads(), before + 1) << "one reload for all the frames";
         t.Receive(peer, kReloadFrame);
         EXPECT_EQ(t.Loads(), before + 2) << "a later request is a reload of its own";
       }},
  };
}

class HostileClientCaseTest : public HostileClientTest,
                              public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileClientCaseTest, EndsAsThePortsRulesSayAndAWellBehavedClientStillCalls) {
  // A failed ASSERT inside a case only leaves its lambda; this wrapper makes it end the whole
  // test.
  ASSERT_NO_FATAL_FAILURE(GetParam().run(*this));
  for (std::uint32_t id : {kEventMessageLost, kEventCstaError}) {
    EXPECT_LE(Texts(id).size(), PeerEventLimit::kRecordsPerWindow);
  }
  // A well-behaved client from another address, on the same node.
  Peer& good = Connect("127.0.0.9");
  // Only the case that asks for an established association arrives here with the node up. For the
  // others the link, the node's association answer and its system status are played now, before
  // the login.
  if (!node.IsEstablished()) {
    ASSERT_TRUE(link.Connect());
    FromNode(pbx_node_sim::MakeAare(true, "PBXSIM", "node version"));
    FromNode(pbx_node_sim::MakeSystemStatusInvoke(1));
  }
  LogIn(good);
  ASSERT_TRUE(good.connection->IsLoggedIn());
  // Drops what the set-up sent to the node, so the two requests below are units 0 and 1.
  link.state().sent.clear();
  Send(good, pbx_node_sim::MakeMonitorStart(3, "200"));
  Send(good, pbx_node_sim::MakeMakeCall(4, "200", "201"));
  ASSERT_EQ(link.sent().size(), 2u);
  EXPECT_TRUE(IsInvoke(link.sent()[0], CSTA3V6::kMonitorStart));
  EXPECT_TRUE(IsInvoke(link.sent()[1], CSTA3V6::kMakeCall));
}

INSTANTIATE_TEST_SUITE_P(Clients, HostileClientCaseTest,
                         ::testing::ValuesIn(HostileClientTest::Cases()),
                         korvane::testing::CaseNames());

// An association request whose authentication value has the high-tag-number identifier.
TEST_F(HostileClientTest, AHighTagLoginLeavesNoPasswordOctetInAnyTrace) {
  // BF 0C spells tag number 12 in two octets, though it would fit the single octet AC. Code that
  // hides the password by looking for the short identifier alone would miss it.
  Peer& peer = Associated(/*established=*/true);
  Receive(peer, Hex("26 80 3d 60 3b a1 07 06 05 2b 0c 00 81 5a 8a 02 06 80 bf 0c 1e a2 1c a0 1a "
                    "a0 18 04 08 43 53 54 41 48 4f 53 54 04 0c 54 72 61 63 65 53 65 63 72 65 74 "
                    "31 be 0b 28 09 a0 07 a0 05 03 03 00 10 00"));
  // Shows that the unit was traced at all; with an empty trace the two checks below would pass
  // without proving anything. They cover the password both as hex octets and as text.
  EXPECT_TRUE(Traced(" R_From_C[1]: 60 3b "));
  EXPECT_FALSE(Traced("54 72 61 63 65 53 65 63 72 65 74 31"));
  EXPECT_FALSE(Traced("TraceSecret1"));
}

}  // namespace
}  // namespace korvane::dispatcher
