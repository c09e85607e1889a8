// The link server as its callers see it: created by CLSID through the COM-like layer from
// its shared library, linked over loopback to a test PBX node that speaks phase-3 frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "korvane/link/asn1_connection.h"
#include "korvane/link_testing/link_object_test.h"
#include "korvane/link_testing/test_pbx_node.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/trace.h"

namespace korvane::link {
namespace {

using korvane::testing::TestPbxNode;
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

// Builds one frame: the start octet 0x26, the header octets b1 and b2, then `body` octets that all
// hold `fill`. The header is not derived from `body`, so the caller must keep them in step;
// Frame(0x81, 0x2C, 300, 0x11) does so because 0x012C is 300.
Bytes Frame(std::uint8_t b1, std::uint8_t b2, std::size_t body, std::uint8_t fill) {
  Bytes frame(3 + body, fill);
  frame[0] = 0x26;
  frame[1] = b1;
  frame[2] = b2;
  return frame;
}

class Loopback : public korvane::testing::LinkObjectTest {
 protected:
  // S_OK here means that the request was taken, not that a link exists: a refused connection also
  // gives S_OK and shows up later as a Disconnect event. The BSTR is freed as soon as the call has
  // returned.
  HRESULT Connect(int port, const char* host = "127.0.0.1") {
    platform::UniqueBstr text(platform::BstrFromAnsi(host));
    return link_->ReqTcpConnection(port, text.get());
  }
};

// RegKey::Open returns 0 on success. The opens are asserted, not just expected, because the
// queries after them need a valid key.
TEST_F(Loopback, ServerIsRegisteredUnderItsClassIdAndEventSource) {
  platform::RegKey key;
  ASSERT_EQ(platform::RegKey::Open(platform::HKEY_CLASSES_ROOT,
                                   "CLSID\\{24ECA933-8151-11D3-A392-00104B4DFB35}\\InprocServer32",
                                   platform::RegAccess::Read, &key),
            0);
  std::string threading;
  EXPECT_EQ(key.QueryString("ThreadingModel", &threading), 0);
  EXPECT_EQ(threading, "Both");
  platform::RegKey source;
  ASSERT_EQ(
      platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE,
                             "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Asn1",
                             platform::RegAccess::Read, &source),
      0);
  std::uint32_t types = 0;
  EXPECT_EQ(source.QueryDword("TypesSupported", &types), 0);
  // 7 is the sum of the error (1), warning (2) and information (4) type bits.
  EXPECT_EQ(types, 7u);
}

// Checks the object before any sink or link is set. Out parameters start at values other than the
// expected ones, so a getter that writes nothing fails the test.
TEST_F(Loopback, FreshObjectHasItsDefaults) {
  short phase = 0;
  std::int32_t value = 0;
  EXPECT_EQ(link_->get_CstaPhase(&phase), S_OK);
  EXPECT_EQ(phase, -1);
  link_->get_TransmissionInterval(&value);
  EXPECT_EQ(value, 100);
  link_->get_Version(&value);
  EXPECT_EQ(value, 0x01090921);
  EXPECT_EQ(link_->put_CstaPhase(6), E_FAIL);
  // Any boolean spelling is reduced on the way in: -1, the COM form of true, is stored and then
  // read back as 1.
  EXPECT_EQ(link_->put_RawDataEvent(-1), S_OK);
  short raw = 0;
  link_->get_RawDataEvent(&raw);
  EXPECT_EQ(raw, 1);
  IQueueInfo* queue = nullptr;
  // QueryInterface hands out a counted reference, which the Release at the end of the test gives
  // back.
  ASSERT_EQ(link_->QueryInterface(IID_IQueueInfo, reinterpret_cast<void**>(&queue)), S_OK);
  int level = -1;
  queue->GetQueueCurrentStatus(&level);
  EXPECT_EQ(level, 0);
  queue->Release();
}

// The two refusals have different causes: without a put_EventSink call there is no event window,
// and without a link there is nothing to send on. Nothing has to listen on port 4000, since the
// request is refused first.
TEST_F(Loopback, RequestsBeforeTheSinkOrTheLinkAreRefused) {
  EXPECT_EQ(Connect(4000), E_ASN1_NO_WINDOW);
  EXPECT_EQ(Send({1, 2, 3}, 1), E_ASN1_NOT_CONNECTED);
}

TEST_F(Loopback, ExchangesUnitsBothWaysWithEveryEventOnTheSinkThreadInOrder) {
  TestPbxNode pbx;
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(link_->put_OutputQueueSize(-1), S_OK);
  ASSERT_EQ(Connect(pbx.port()), S_OK);
  short phase = 0;
  // Read before the loop has run, so the phase is already 3 when the request returns and does not
  // wait for the Connect event.
  link_->get_CstaPhase(&phase);
  EXPECT_EQ(phase, 3);
  ASSERT_TRUE(RunUntilEvents(1));

  ASSERT_EQ(Send(Bytes(10, 0x0A), 1), S_OK);
  ASSERT_EQ(Send(Bytes(255, 0xFF), 2), S_OK);
  ASSERT_EQ(Send(Bytes(300, 0x30), 3), S_OK);
  ASSERT_EQ(Send(Bytes(), 4), S_OK);
  // The writing rule puts 300 bytes under the header 26 AD FF (a reader that follows the
  // link server's own reading rule would expect more), so compare the raw stream.
  Bytes expected;
  // In the third frame 0xAD is 0x80 plus 45, and 45 + 255 gives the 300 octets. Read the way 0x81
  // 0x2C is read further down, the same header would mean 0x2DFF, or 11775 octets.
  for (const Bytes& frame : {Frame(0x80, 0x0A, 10, 0x0A), Frame(0x80, 0xFF, 255, 0xFF),
                             Frame(0xAD, 0xFF, 300, 0x30), Frame(0x80, 0x00, 0, 0)}) {
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  // Queued sends leave on the pacing timer of this thread's loop: keep it running.
  EXPECT_TRUE(RunUntil([&] { return pbx.BytesSoFar().size() >= expected.size(); }));
  // The wait above ends at "at least as many" octets, so this full comparison is what catches
  // surplus or reordered ones.
  EXPECT_EQ(pbx.BytesSoFar(), expected);
  // Five events are the Connect and one Send for each of the four messages, the empty one
  // included.
  ASSERT_TRUE(RunUntilEvents(5));

  Bytes stream = Frame(0x81, 0x2C, 300, 0x11);
  // The second octet of a segment counts the segments still to come: 2, 1, then 0 for the last.
  // The three bodies are joined into one message of 250 + 250 + 10 = 510 octets, so this stream
  // yields two Receive events, not four.
  for (const Bytes& part :
       {Frame(0x02, 0xFA, 250, 1), Frame(0x01, 0xFA, 250, 2), Frame(0x00, 0x0A, 10, 3)}) {
    stream.insert(stream.end(), part.begin(), part.end());
  }
  pbx.Write(stream);
  ASSERT_TRUE(RunUntilEvents(7));
  pbx.Close();
  ASSERT_TRUE(RunUntilEvents(8));

  EXPECT_THAT(sink_.Texts(),
              ElementsAre("Connect", "Send(0,1)", "Send(0,2)", "Send(0,3)", "Send(0,4)",
                          "Receive(300)", "Receive(510)", "Disconnect(10054)"));
  // The sink is called on the thread that runs the loop, never on the link's worker, so a client
  // needs no locking of its own for these events.
  for (const auto& event : sink_.Events()) {
    EXPECT_EQ(event.thread, std::this_thread::get_id()) << event.text;
  }
  auto events = sink_.Events();
  // Octet 0 comes from the first segment and octet 509 from the last, which shows that the bodies
  // were joined in order and without their headers.
  EXPECT_EQ(events[6].data[0], 1);
  EXPECT_EQ(events[6].data[509], 3);
  // After the link went down, sends are refused until a new connection request.
  EXPECT_EQ(Send({1}, 5), E_ASN1_NOT_CONNECTED);
  // Closing after the peer has already gone still succeeds, and it is followed by the phase going
  // back to -1, as on a fresh object.
  EXPECT_EQ(link_->CloseConnection(), S_OK);
  link_->get_CstaPhase(&phase);
  EXPECT_EQ(phase, -1);
}

// Frames read together reach the engine together where they can (a run of whole
// messages shares one buffer); segments, a lost message and an empty body keep their
// places among them.
TEST_F(Loopback, FramesReadTogetherArriveInOrderWhateverTheirKinds) {
  TestPbxNode pbx;
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(Connect(pbx.port()), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));
  ASSERT_TRUE(pbx.WaitForAccept());
  Bytes stream;
  // The second and third frames form one message of 4 + 2 octets. The sixth announces two more
  // segments but the next one says 0, so the one numbered 1 is missing: both are dropped and a
  // single Error takes their place. The message after them is delivered as usual.
  for (const Bytes& frame :
       {Frame(0x80, 0x05, 5, 1), Frame(0x01, 0x04, 4, 2), Frame(0x00, 0x02, 2, 3),
        Frame(0x80, 0x00, 0, 0), Frame(0x80, 0x03, 3, 4), Frame(0x02, 0x01, 1, 9),
        Frame(0x00, 0x01, 1, 9), Frame(0x80, 0x02, 2, 5)}) {
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  pbx.Write(stream);
  // Seven events: the Connect, five messages and one Error for the broken segment run.
  ASSERT_TRUE(RunUntilEvents(7));

  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Receive(5)", "Receive(6)", "Receive(0)",
                                         "Receive(3)", "Error(80041019)", "Receive(2)"));
  auto events = sink_.Events();
  // Asserted because the lines below index into the vector.
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[1].data, Bytes(5, 1));
  EXPECT_EQ(events[2].data, (Bytes{2, 2, 2, 2, 3, 3}));
  EXPECT_EQ(events[4].data, Bytes(3, 4));
  EXPECT_EQ(events[6].data, Bytes(2, 5));
}

// A peer that writes its last frames and closes at once (a release answered, then the
// close): the worker meets the close before this thread delivers anything, and still
// every frame arrives before the link-down.
TEST_F(Loopback, FramesWrittenJustBeforeThePeerClosesArriveBeforeTheDisconnect) {
  TestPbxNode pbx;
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(Connect(pbx.port()), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));
  ASSERT_TRUE(pbx.WaitForAccept());
  Bytes stream;
  for (const Bytes& frame : {Frame(0x80, 0x04, 4, 1), Frame(0x80, 0x02, 2, 2)}) {
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  pbx.Write(stream);
  // Neither the write nor the close runs this thread's loop, so the frames and the link-down are
  // all waiting when the loop starts again.
  pbx.Close();
  // A phase-3 link refuses a logoff while up and reports no link once the worker has
  // seen the close; the refusal changes nothing.
  for (long spins = 0; link_->ReqPhase2Logoff(1) != E_ASN1_NOT_CONNECTED; ++spins) {
    ASSERT_LT(spins, 100'000'000) << "the worker never saw the close";
    std::this_thread::yield();
  }
  ASSERT_TRUE(RunUntilEvents(4));
  EXPECT_THAT(sink_.Texts(),
              ElementsAre("Connect", "Receive(4)", "Receive(2)", "Disconnect(10054)"));
}

TEST_F(Loopback, SinkMayCallBackIntoTheObjectFromInsideAnEvent) {
  TestPbxNode pbx;
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  // Calls Send while the object is still inside its own Connect callback, so a lock held across
  // the event would hang here. The check for "Connect" keeps the resulting Send event from
  // starting another send.
  sink_.onEvent = [&](const std::string& text) {
    if (text == "Connect") Send({0x61, 0x00}, 42);
  };
  ASSERT_EQ(Connect(pbx.port()), S_OK);
  ASSERT_TRUE(RunUntilEvents(2));
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Send(0,42)"));
  EXPECT_EQ(pbx.WaitForFrames(1).at(0), (Bytes{0x26, 0x80, 0x02, 0x61, 0x00}));
}

TEST_F(Loopback, SinkThatThrowsLosesOnlyThatEvent) {
  platform::TraceCaptureForTest trace;
  TestPbxNode pbx;
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  // The exception must stop at the object's edge and not travel into the event loop. The link
  // stays up, so the send that follows still goes out and is reported, and the trace is the place
  // where the failure shows.
  sink_.onEvent = [](const std::string& text) {
    if (text == "Connect") throw std::runtime_error("the client's own failure");
  };
  ASSERT_EQ(Connect(pbx.port()), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));
  ASSERT_EQ(Send({0x61, 0x00}, 7), S_OK);
  ASSERT_TRUE(RunUntilEvents(2));
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Send(0,7)"));
  EXPECT_THAT(trace.Lines(), ::testing::Contains(::testing::HasSubstr("event sink threw")));
}

// A sink that offers only the dispatch form of the event interface.
class DispatchOnlySink final : public IAsn1ConnectionEventDisp {
 public:
  // A query for IID_IAsn1ConnectionEvent ends in E_NOINTERFACE with a null pointer, which is what
  // makes this sink dispatch-only. A successful query counts a reference, as COM requires.
  HRESULT QueryInterface(const platform::IID& iid, void** object) override {
    if (iid == platform::IID_IUnknown || iid == IID_IAsn1ConnectionEventDisp) {
      *object = static_cast<IAsn1ConnectionEventDisp*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++refs; }
  // Reaching 0 deletes nothing, because the test keeps this object on its stack.
  std::uint32_t Release() override { return --refs; }
  // Starts at 1 for the test's own reference, so a final value of 1 means that the link gave back
  // all it took.
  std::atomic<std::uint32_t> refs{1};
};

TEST_F(Loopback, DispatchOnlySinkIsKeptAndGetsNoEvents) {
  DispatchOnlySink dispatchSink;
  ASSERT_EQ(link_->put_EventSink(&dispatchSink), S_OK);
  IUnknown* current = nullptr;
  ASSERT_EQ(link_->get_EventSink(&current), S_OK);
  // Compared as IUnknown pointers, the form in which COM defines object identity.
  EXPECT_EQ(current, static_cast<IUnknown*>(&dispatchSink));
  current->Release();
  TestPbxNode pbx;
  EXPECT_EQ(Connect(pbx.port()), S_OK);
  ASSERT_TRUE(pbx.WaitForAccept());
  // No event can be waited for here, so the loop simply runs long enough for a Connect to be
  // attempted.
  loop().RunFor(std::chrono::milliseconds(20));
  // The sink is a local that dies before the fixture's link object, so it has to be detached
  // first; detaching must also release the link's reference.
  ASSERT_EQ(link_->put_EventSink(nullptr), S_OK);
  EXPECT_EQ(dispatchSink.refs.load(), 1u);
}

// Setting a null sink differs from setting none: the call still prepares the object for events, so
// the connection request is taken instead of failing with E_ASN1_NO_WINDOW.
TEST_F(Loopback, NullSinkStillGivesTheObjectItsEventWindow) {
  EXPECT_EQ(link_->put_EventSink(nullptr), S_OK);
  TestPbxNode pbx;
  EXPECT_EQ(Connect(pbx.port()), S_OK);
  // Starts as a non-null value so that the null found afterwards must have been written by the
  // getter.
  IUnknown* current = reinterpret_cast<IUnknown*>(1);
  link_->get_EventSink(&current);
  EXPECT_EQ(current, nullptr);
}

TEST_F(Loopback, SinkWithoutEitherEventInterfaceIsRefused) {
  struct Plain final : IUnknown {
    HRESULT QueryInterface(const platform::IID&, void** object) override {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // Fixed counts are enough for an object on the stack that is never deleted through Release.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
  } plain;
  EXPECT_EQ(link_->put_EventSink(&plain), E_NOINTERFACE);
  // The refused sink leaves the object as it was: it still has no event window.
  EXPECT_EQ(Connect(4000), E_ASN1_NO_WINDOW);
}

// Names under .invalid are reserved and never resolve. This failure comes back from the request
// itself as the Winsock number 10022, with no link begun and the phase still -1, unlike a refused
// connection, which arrives as an event.
TEST_F(Loopback, UnresolvableHostFailsTheRequestWith10022) {
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  EXPECT_EQ(Connect(4000, "no-such-node.invalid"), 10022);
  short phase = 0;
  link_->get_CstaPhase(&phase);
  EXPECT_EQ(phase, -1);
}

TEST_F(Loopback, RefusedConnectionArrivesAsDisconnect) {
  int port = 0;
  {
    // The node exists just long enough to supply a port number; once it is destroyed nothing
    // listens there and the connection is refused.
    TestPbxNode closed;
    port = closed.port();
  }
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(Connect(port), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));
  // 10061 is the Winsock code for a refused connection. No Connect comes before this Disconnect.
  EXPECT_THAT(sink_.Texts(), ElementsAre("Disconnect(10061)"));
  EXPECT_EQ(Send({1}, 1), E_ASN1_NOT_CONNECTED);
}

TEST_F(Loopback, BadFrameIsLoggedUnderTheSourceAsn1) {
  platform::EventLogCaptureForTest log;
  TestPbxNode pbx;
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(Connect(pbx.port()), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));
  ASSERT_TRUE(pbx.WaitForAccept());  // the link's connect may complete before the accept
  // 0x27 stands where a frame must start with 0x26; the rest would be a valid empty message.
  pbx.Write({0x27, 0x80, 0x00});
  ASSERT_TRUE(RunUntilEvents(3));
  auto records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].source, "Asn1");
  EXPECT_EQ(records[0].event_id, 0xC00003E9u);
  EXPECT_EQ(records[0].category, 1);
  EXPECT_EQ(records[0].type, platform::EVENTLOG_ERROR_TYPE);
  EXPECT_TRUE(records[0].strings.empty());
  // The stream cannot be followed after it: the link is dropped.
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Error(8004101A)", "Disconnect(10053)"));
}

TEST_F(Loopback, ReleasingTheLastReferenceClosesTheLinkWithoutAnEvent) {
  TestPbxNode pbx;
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(Connect(pbx.port()), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));
  link_->Release();
  // Cleared so that the fixture does not touch or release the object again.
  link_ = nullptr;
  // Gives a late Disconnect the time to appear, as there is no event to wait for.
  loop().RunFor(std::chrono::milliseconds(50));
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect"));
  // One reference is left, the sink's initial one, so the link has let go of the sink.
  EXPECT_EQ(sink_.refs.load(), 1u);
}

// A peer that sends what no phase-3 frame starts with: the stream cannot be followed
// after it, so the link reports the bad frame once, logs it once and drops the
// connection; a new connection then works as ever.
struct HostileCase {
  // Becomes the suffix of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* name;
  // Octets sent ahead of good frames; the first must not be 0x26, or it could be taken for the
  // start of a frame.
  Bytes prefix;
};

// The fixed seed gives the same octets on each run, so a failure can be repeated. `size` must be
// at least 1, because the first octet is examined and, if it is 0x26, replaced.
Bytes RandomOctets(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes octets(size);
  for (std::uint8_t& octet : octets) octet = static_cast<std::uint8_t>(random());
  if (octets[0] == 0x26) octets[0] = 0x27;
  return octets;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

class HostilePrefix : public Loopback, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePrefix, EndsTheLinkWithOneErrorAndANewConnectionExchangesUnits) {
  platform::EventLogCaptureForTest log;
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  {
    TestPbxNode pbx;
    ASSERT_EQ(Connect(pbx.port()), S_OK);
    ASSERT_TRUE(RunUntilEvents(1));
    ASSERT_TRUE(pbx.WaitForAccept());
    Bytes stream = GetParam().prefix;
    // These 300 frames are valid, yet none may be delivered: the link does not search for the next
    // start octet after a bad one.
    for (int i = 0; i < 300; ++i) {
      Bytes unit = Frame(0x80, 0x01, 1, static_cast<std::uint8_t>(i));
      stream.insert(stream.end(), unit.begin(), unit.end());
    }
    pbx.Write(stream);
    ASSERT_TRUE(RunUntilEvents(3));
    // Runs on after the third event so that a second Error or a stray Receive would be caught.
    loop().RunFor(std::chrono::milliseconds(20));
  }
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Error(8004101A)", "Disconnect(10053)"));
  EXPECT_EQ(log.Records().size(), 1u);

  TestPbxNode next;
  // The same object connects again without a CloseConnection in between. Event counts go on from
  // the first link: 3 so far, so the new Connect is the fourth.
  ASSERT_EQ(Connect(next.port()), S_OK);
  ASSERT_TRUE(RunUntilEvents(4));
  ASSERT_EQ(Send({0xA1, 0x00}, 9), S_OK);
  EXPECT_EQ(next.WaitForFrames(1).at(0), (Bytes{0x26, 0x80, 0x02, 0xA1, 0x00}));
  next.Write({0x26, 0x80, 0x02, 0xA2, 0x00});
  ASSERT_TRUE(RunUntilEvents(6));
  auto events = sink_.Events();
  EXPECT_EQ(events[3].text, "Connect");
  EXPECT_EQ(events[4].text, "Send(0,9)");
  EXPECT_EQ(events[5].text, "Receive(2)");
  EXPECT_EQ(events[5].data, (Bytes{0xA2, 0x00}));
  // Still the single record of the first link; the second one logged nothing.
  EXPECT_EQ(log.Records().size(), 1u);
}

// The prefixes range from a short text line to 1 MiB of zeros, and however long the junk is, the
// test expects one Error and one log record.
INSTANTIATE_TEST_SUITE_P(Peers, HostilePrefix,
                         ::testing::Values(HostileCase{"HttpRequestLine",
                                                       Text("GET / HTTP/1.0\r\n\r\n")},
                                           HostileCase{"ZeroOctets", Bytes(1 << 20, 0x00)},
                                           HostileCase{"RandomOctets", RandomOctets(4096, 20)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::link
