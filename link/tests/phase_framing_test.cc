// Phases 2, 3H and 3X through the engine: a fake transport records the frames and plays
// the worker's notices.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine_fakes.h"
#include "korvane/link/asn1_errors.h"
#include "korvane/testing/case_name.h"
#include "layers/phase_factory.h"

namespace korvane::link {
namespace {

using korvane::testing::Bytes;
using korvane::testing::RecordingEngine;
using ::testing::ElementsAre;

// The first octet is set apart because the phase 5 header depends on it; the rest is plain filler.
// Size 0 gives an empty message and ignores `first`.
Bytes Filled(std::uint8_t first, std::size_t size) {
  Bytes bytes(size, 0x33);
  if (size > 0) bytes[0] = first;
  return bytes;
}
Bytes Cat(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class PhaseLink : public ::testing::Test {
 protected:
  PhaseLink() : engine([] { return std::uint64_t{10'000}; }) {}

  // Settings, phase and window must be in place before ConnectTcp. link.Up() then plays the
  // worker's notice and Pump delivers the Connect event, so tests start with that event already
  // recorded. A failed ASSERT here leaves this helper but not the calling test.
  void Open(long phase) {
    engine.SetTransmissionInterval(0);
    engine.SetOutputQueueSize(-1);
    ASSERT_TRUE(engine.SetRequestedPhase(phase));
    ASSERT_TRUE(engine.AttachWindow());
    ASSERT_EQ(engine.ConnectTcp(4000, "pbx"), S_OK);
    engine.link.Up();
    Pump();
  }
  void Pump() { engine.window->Pump(); }
  // Completes the frame at once, so the next send does not queue behind it. Tests that need a send
  // still under way call engine.Send directly.
  HRESULT Send(const Bytes& message, std::uint32_t id = 1) {
    HRESULT hr = engine.Send(message.data(), static_cast<long>(message.size()), id);
    if (hr == S_OK && !engine.link.frames.empty()) engine.link.Complete();
    return hr;
  }
  // Valid only once a frame has been sent.
  const Bytes& LastFrame() const { return engine.link.frames.back(); }

  RecordingEngine engine;
};

struct SendCase {
  const char* name;
  // The value given to SetRequestedPhase: 2 for the cases named Two_, 4 for H_ and 5 for X_.
  long phase;
  Bytes message;
  Bytes header;
};

class PhaseSend : public PhaseLink, public ::testing::WithParamInterface<SendCase> {};

TEST_P(PhaseSend, PutsTheHeaderOfThePhaseInFront) {
  const SendCase& c = GetParam();
  Open(c.phase);
  ASSERT_EQ(Send(c.message), S_OK);
  EXPECT_EQ(LastFrame(), Cat(c.header, c.message));
}

// Phase 4 writes the body length in two octets: 300 is 0x012C. Phase 5 does the same for messages
// starting with 0x60 or 0x64; others, the empty one included, get two zero octets and a length
// that counts the 4 header octets too, so 40 becomes 0x2C. Phase 2 has a single length octet after
// 0x20 0x03.
INSTANTIATE_TEST_SUITE_P(
    Frames, PhaseSend,
    ::testing::Values(SendCase{"H_Five", 4, Filled(0xA1, 5), {0x00, 0x05}},
                      SendCase{"H_ThreeHundred", 4, Filled(0xA1, 300), {0x01, 0x2C}},
                      SendCase{"H_Empty", 4, {}, {0x00, 0x00}},
                      SendCase{"X_AcseShortForm", 5, Filled(0x60, 40), {0x00, 0x28}},
                      SendCase{"X_AbortShortForm", 5, Filled(0x64, 3), {0x00, 0x03}},
                      SendCase{"X_RoseLongForm", 5, Filled(0xA1, 40), {0x00, 0x00, 0x00, 0x2C}},
                      SendCase{"X_0x65IsLongForm", 5, Filled(0x65, 1), {0x00, 0x00, 0x00, 0x05}},
                      SendCase{"X_EmptyLongForm", 5, {}, {0x00, 0x00, 0x00, 0x04}},
                      SendCase{"Two_Data", 2, Filled(0xA1, 4), {0x20, 0x03, 0x04}},
                      SendCase{"Two_Empty", 2, {}, {0x20, 0x03, 0x00}}),
    korvane::testing::CaseNames());

// Phase 2 has one octet for the length, hence 255 at most. In phase 5 the long form adds its 4
// header octets: 32767 + 4 = 32771, which is 0x8003.
TEST_F(PhaseLink, LengthLimitsOfThePhases) {
  Open(2);
  EXPECT_EQ(Send(Bytes(256, 1)), E_ASN1_MESSAGE_TOO_LONG);
  EXPECT_EQ(Send(Bytes(255, 1)), S_OK);
  engine.Close();
  Open(5);
  EXPECT_EQ(Send(Bytes(32767, 0xA1)), S_OK);
  EXPECT_EQ(LastFrame().size(), 32771u);
  EXPECT_EQ(Bytes(LastFrame().begin(), LastFrame().begin() + 4), (Bytes{0, 0, 0x80, 0x03}));
}

TEST_F(PhaseLink, PhaseTwoLoginRecordsAndLogoff) {
  Open(2);
  const std::uint8_t password[] = {'p', 'q', 'r'};
  ASSERT_EQ(engine.Phase2SysLogin(password, 3, 1), S_OK);
  // The length 4 covers the 0x01 octet and the three password octets.
  EXPECT_EQ(LastFrame(), (Bytes{0x20, 0x00, 0x04, 0x01, 'p', 'q', 'r'}));
  engine.link.Complete();
  ASSERT_EQ(engine.Phase2UserLogin("ab", "", 2), S_OK);
  EXPECT_EQ(LastFrame(),
            (Bytes{0x20, 0x00, 0x09, 0x11, 0x0A, 0x03, 'a', 'b', 0x00, 0x0B, 0x01, 0x00}));
  // The login calls bypass the Send helper, so the test completes each frame itself before the
  // next request.
  engine.link.Complete();
  ASSERT_EQ(engine.Phase2Logoff(3), S_OK);
  EXPECT_EQ(LastFrame(), (Bytes{0x20, 0x02, 0x00}));
  engine.link.Complete();

  // Refused before anything is queued.
  const std::uint8_t longPassword[13] = {};
  EXPECT_EQ(engine.Phase2SysLogin(longPassword, 13, 4), E_ASN1_FIELD_TOO_LONG);
  EXPECT_EQ(engine.Phase2SysLogin(longPassword, -1, 4), E_ASN1_FIELD_TOO_LONG);
  EXPECT_EQ(engine.Phase2UserLogin(std::string(16, 'u'), "", 4), E_ASN1_FIELD_TOO_LONG);
  EXPECT_EQ(engine.Phase2UserLogin("u", std::string(16, 'p'), 4), E_ASN1_FIELD_TOO_LONG);
  EXPECT_EQ(engine.Phase2UserLogin(std::string(15, 'u'), std::string(15, 'p'), 5), S_OK);
  // Each 15-character string takes 2 + 15 + 1 = 18 octets; two of them and the leading 0x11 make
  // 37, behind a 3-octet header.
  EXPECT_EQ(LastFrame().size(), 3u + 37u);
  // Three frames from above and the last login: the four refused calls put nothing on the link.
  EXPECT_EQ(engine.link.frames.size(), 4u);
}

TEST_F(PhaseLink, LoginAndLogoffAreRefusedOnPhaseThreeLinks) {
  for (long phase : {4L, 5L}) {
    Open(phase);
    EXPECT_EQ(engine.Phase2Logoff(1), E_ASN1_TYPE_NOT_ALLOWED);
    const std::uint8_t password[] = {'p'};
    EXPECT_EQ(engine.Phase2SysLogin(password, 1, 2), E_ASN1_TYPE_NOT_ALLOWED);
    engine.Close();
  }
  // Queued behind a send, the refusal becomes an Error event.
  engine.events.clear();
  Open(5);
  // Left incomplete on purpose, so the logoff has to queue. It is then accepted with S_OK, and the
  // refusal can surface only when Complete lets the queue move on.
  ASSERT_EQ(engine.Send(Bytes{0xA1}.data(), 1, 1), S_OK);
  ASSERT_EQ(engine.Phase2Logoff(2), S_OK);
  engine.link.Complete();
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect", "Send(0,1)", "Error(8004100A)"));
}

struct ReceiveCase {
  const char* name;
  long phase;
  // The frame as the transport hands it over, header included and in one piece.
  Bytes frame;
  long delivered;  // body size, -1: a bad frame, logged and not delivered
};

class PhaseReceive : public PhaseLink, public ::testing::WithParamInterface<ReceiveCase> {};

// A bad frame at this level is logged and dropped: no Error event reaches the client and the link
// stays up.
TEST_P(PhaseReceive, DeliversTheBodyOrLogsABadFrame) {
  const ReceiveCase& c = GetParam();
  Open(c.phase);
  engine.link.Receive(c.frame);
  Pump();
  if (c.delivered >= 0) {
    EXPECT_THAT(engine.events,
                ElementsAre("Connect", "Receive(" + std::to_string(c.delivered) + ")"));
    EXPECT_TRUE(engine.logged.empty());
  } else {
    EXPECT_THAT(engine.events, ElementsAre("Connect"));
    EXPECT_THAT(engine.logged, ElementsAre(kEventMissingReceiveBuffer));
  }
}

// The length in the header must match the frame exactly. For phase 5's long form it includes the
// header, so 6 fits a 2-octet body and 7 does not. A phase 2 logoff (0x20 0x02) is something the
// engine sends but does not accept from the peer.
INSTANTIATE_TEST_SUITE_P(
    Frames, PhaseReceive,
    ::testing::Values(ReceiveCase{"H_Good", 4, {0x00, 0x02, 0xA1, 0x00}, 2},
                      ReceiveCase{"H_Empty", 4, {0x00, 0x00}, 0},
                      ReceiveCase{"H_LengthOne", 4, {0x00}, -1},
                      ReceiveCase{"H_LengthMismatch", 4, {0x00, 0x03, 0xA1, 0x00}, -1},
                      ReceiveCase{"X_Short", 5, {0x00, 0x02, 0x60, 0x00}, 2},
                      ReceiveCase{"X_Long", 5, {0x00, 0x00, 0x00, 0x06, 0xA1, 0x00}, 2},
                      ReceiveCase{"X_LongEmpty", 5, {0x00, 0x00, 0x00, 0x04}, 0},
                      ReceiveCase{
                          "X_LongLengthMismatch", 5, {0x00, 0x00, 0x00, 0x07, 0xA1, 0x00}, -1},
                      ReceiveCase{"X_ShortLengthMismatch", 5, {0x00, 0x05, 0x60, 0x00}, -1},
                      ReceiveCase{"Two_Data", 2, {0x20, 0x03, 0x02, 0xA1, 0x00}, 2},
                      ReceiveCase{"Two_Truncated", 2, {0x20, 0x03, 0x05, 0xA1, 0x00}, -1},
                      ReceiveCase{"Two_UnknownClass", 2, {0x20, 0x04, 0x00}, -1},
                      ReceiveCase{"Two_LogoffClassFromPeer", 2, {0x20, 0x02, 0x00}, -1},
                      ReceiveCase{"Two_WrongStartByte", 2, {0x21, 0x03, 0x00}, -1},
                      ReceiveCase{"Two_ShortHeader", 2, {0x20, 0x03}, -1}),
    korvane::testing::CaseNames());

// The first response has 8 body octets: 02 01 00 reports result 0, and 03 03 introduces the three
// characters "xyz"; what it leaves out is reported as an empty string and -1. The second carries
// result 1 and becomes an Error. The third lacks the leading result field and is treated as a bad
// frame.
TEST_F(PhaseLink, LoginResponseBecomesPhase2LoginOrAnError) {
  Open(2);
  engine.link.Receive({0x20, 0x01, 0x08, 0x02, 0x01, 0x00, 0x03, 0x03, 'x', 'y', 'z'});
  engine.link.Receive({0x20, 0x01, 0x03, 0x02, 0x01, 0x01});
  engine.link.Receive({0x20, 0x01, 0x02, 0x0C, 0x00});
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect", "Phase2Login(xyz,,-1.000000,-1.000000)",
                                         "Error(8004100B)", "Error(8004101A)"));
}

TEST_F(PhaseLink, PhaseTwoOnAV24LineWaitsForTheStartFrame) {
  // The start frame is the V.24 transport's business; here a phase-2 object made for a
  // V.24 line is driven directly.
  CstaPhaseParts parts = CreatePhaseLayer(2, true);
  ASSERT_NE(parts.layer, nullptr);
  auto layer = platform::ComPtr<ICstaLayer>::Attach(parts.layer->AsLayer());
  ASSERT_TRUE(engine.AttachWindow());
  // The layer is wired to the fake link by hand, in place of what ConnectTcp does in the other
  // tests, and this must be done before Up is played.
  engine.link.SetSink(parts.layer->AsLinkSink(), nullptr, parts.strategy);
  parts.layer->Init(&engine.link, &engine, &engine);
  engine.link.Up();
  ASSERT_EQ(engine.link.frames.size(), 1u);
  EXPECT_EQ(LastFrame(), (Bytes{0x20, 0x02, 0x00}));
  // The link is up for the transport, but until the start frame is complete the layer refuses data
  // and holds back the Connect event.
  EXPECT_EQ(layer->Send(kDataMessage, engine.Allocate()), E_ASN1_BUSY);
  Pump();
  EXPECT_TRUE(engine.events.empty());
  engine.link.Complete();
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect"));
  EXPECT_EQ(layer->Send(kDataMessage, engine.Allocate()), S_OK);
  // Detached before the layer closes, because the fake link belongs to the fixture and outlives
  // the layer.
  engine.link.SetSink(nullptr, nullptr, nullptr);
  layer->Close();
}

TEST_F(PhaseLink, TransportLossBeforeTheStartFrameIsNotReported) {
  CstaPhaseParts parts = CreatePhaseLayer(2, true);
  auto layer = platform::ComPtr<ICstaLayer>::Attach(parts.layer->AsLayer());
  ASSERT_TRUE(engine.AttachWindow());
  engine.link.SetSink(parts.layer->AsLinkSink(), nullptr, parts.strategy);
  parts.layer->Init(&engine.link, &engine, &engine);
  engine.link.Up();
  // The client was never told of a Connect, so it must not see a Disconnect for this loss either.
  engine.link.Down(1117);
  engine.link.Up();  // reported directly now
  Pump();
  EXPECT_THAT(engine.events, ElementsAre("Connect"));
  // Still the one start frame from the first Up: the second one sends none and reports Connect
  // right away.
  EXPECT_EQ(engine.link.frames.size(), 1u);
  engine.link.SetSink(nullptr, nullptr, nullptr);
  layer->Close();
}

}  // namespace
}  // namespace korvane::link
