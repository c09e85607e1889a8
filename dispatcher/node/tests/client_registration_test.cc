// Client registrations of a node object (call-detail, heartbeat, host-controlled bit,
// data-path clients), the clean-up after a disconnect and the node's per-second
// supervision, on the platform's fake clock.
#include <chrono>

#include "client_fixture.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/gen/operations.h"
#include "korvane/platform/clock.h"

namespace korvane::dispatcher {

namespace units = codec::units;
namespace {

using namespace std::chrono_literals;
using privdata::ACL2;
using privdata::MAINT;

// Units that are neither an invoke nor a result are read as a ROSE error, so the unit must be one
// of these three. Tests answer the node with the id read here rather than a fixed number, because
// the dispatcher picks the ids of what it sends.
std::int32_t InvokeIdOf(const CSTAMsg& unit) {
  switch (unit.rOSE->choiceId) {
    case ROSEapdus::roiv_apduCid:
      return unit.rOSE->roiv_apdu->invokeID;
    case ROSEapdus::rors_apduCid:
      return unit.rOSE->rors_apdu->invokeID;
    default:
      return unit.rOSE->roer_apdu->invokeID;
  }
}

// Results and errors carry no operation that is read here, so they give -1, and a comparison with
// an operation constant fails cleanly instead of following an unset invoke.
int OperationOf(const CSTAMsg& unit) {
  return unit.rOSE->choiceId == ROSEapdus::roiv_apduCid
             ? static_cast<int>(unit.rOSE->roiv_apdu->operation_value)
             : -1;
}

// An empty `repetition` leaves the field out of the frame altogether, which is how the heartbeat
// test provokes the refusal of a registration without a time.
ACL2 MaintFrame(std::uint32_t type, std::int32_t crossRef, std::optional<std::int32_t> repetition) {
  ACL2 frame;
  frame.Application = ACL2::MAINTApplication;
  frame.Action = ACL2::AINFO;
  auto& maint = frame.payload.emplace<MAINT>();
  maint.MessageType = type;
  maint.CrossRef = crossRef;
  maint.RepetitionTime = repetition;
  return frame;
}

ACL2 Tds(std::uint32_t action) {
  ACL2 frame;
  frame.Application = ACL2::TDS;
  frame.Action = action;
  return frame;
}

// The frame of an escape invoke or of an escape result's first private data.
const ACL2* FrameOf(const CSTAMsg& unit) {
  const CSTAPrivateData* data = nullptr;
  if (unit.rOSE->choiceId == ROSEapdus::roiv_apduCid) {
    // The casts are to references, so an argument or result of another type throws std::bad_cast
    // and fails the test rather than giving a null to follow.
    data = dynamic_cast<const EscapeArgument&>(*unit.rOSE->roiv_apdu->argument).privateData;
  } else {
    const auto& result =
        dynamic_cast<const EscapeResult&>(*unit.rOSE->rors_apdu->rORSapduSeq->result);
    data = (*result.extensions->privateData)[0];
  }
  const auto& content = data->private1->comPrivateData->pnPrivateData;
  // The pointer leads into `unit` and is null without an ACL frame. Used on a temporary, as in
  // `FrameOf(*ClientUnit(second, 0))->Action`, it holds only to the end of that expression; to
  // keep it longer, keep the unit in a variable first.
  return content.aclFrame ? &*content.aclFrame : nullptr;
}

// Builds the escape from two elements: 211 carries the device number as its plain characters, 230
// carries the feature value. The disconnect test sends 16, which makes the node object record a
// host-controlled bit for the device.
CSTAMsg AmhostFeatures(std::int32_t invokeId, std::string_view device, std::uint32_t features) {
  ACL2 frame;
  frame.Application = ACL2::AMHOSTApplication;
  frame.Action = ACL2::AINFO;
  auto& amhost = frame.payload.emplace<privdata::AMHOST>();
  amhost.NounNr = 6;
  amhost.VerbNr = 1;
  amhost.MessageType = 1;
  privdata::AMHOST_Element* id = amhost.Elements.Append();
  id->code = 211;
  id->kind = privdata::AmhostElementKinds[211];
  id->octets.assign(device.begin(), device.end());
  privdata::AMHOST_Element* bit = amhost.Elements.Append();
  bit->code = 230;
  bit->kind = privdata::AmhostElementKinds[230];
  bit->value = features;
  return units::AclEscape(invokeId, frame);
}

CSTAMsg StartCdr(std::int32_t invokeId) {
  auto* argument = new StartCDRTransmissionArgument;
  return units::Invoke(invokeId, CSTA3V6::kStartCDRTransmission, argument);
}

// The cross reference 0C 01 is the one the call-detail test lets the node assign in its start
// result; change both together.
CSTAMsg StopCdr(std::int32_t invokeId) {
  auto* argument = new StopCDRTransmissionArgument;
  argument->cdrRrossRefID.Init("\x0C\x01", 2);
  return units::Invoke(invokeId, CSTA3V6::kStopCDRTransmission, argument);
}

// 2026-05-04 10:11:12 local time, the steady clock at `steady` ms.
class RegistrationTest : public ClientConnectionTest {
 protected:
  // Goes second by second because the supervision runs once per OnTimer call: one jump of 10 s
  // would give a single call and hide in which second something fell due. The poll lets queued
  // work finish before the next second.
  void Tick(int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1000ms);
      node.OnTimer(0);
      loop.Poll();
    }
  }
  bool ErrorWith(const Peer& peer, std::size_t index, const std::string& parameterHex) const {
    return Contains(peer.Body(index), "A3") && Contains(peer.Body(index), parameterHex);
  }

  // 1777889472 s after the epoch is 2026-05-04 10:11:12 UTC. The heartbeat test expects exactly
  // these values in the Date and Time of its answer.
  platform::FakeClock clock{platform::Clock::TimePoint{std::chrono::seconds{1777889472}}};
  // Declared after `clock`, so it is destroyed before the clock it refers to. Both exist before
  // SetUp runs, so the node is already started on the fake time.
  platform::ScopedClockForTest useClock{clock};
};

TEST_F(RegistrationTest, CallDetailClientsShareTheNodesTransmission) {
  Peer& first = Client();
  Peer& second = Client();
  Send(first, StartCdr(3));
  ASSERT_EQ(link.sent().size(), 1u) << "the first start reaches the node";
  auto* started = new StartCDRTransmissionResult;
  started->cdrRrossRefID.Init("\x0C\x01", 2);
  FromNode(units::Result(InvokeIdOf(*NodeUnit(0)), CSTA3V6::kStartCDRTransmission, started));
  ASSERT_EQ(first.frames.size(), 1u);
  Send(second, StartCdr(4));
  ASSERT_EQ(second.frames.size(), 1u);
  EXPECT_TRUE(Contains(second.Body(0), "04 02 0C 01")) << "the node's cross reference";
  // Still only the first client's start: the second was answered from the cross reference the node
  // had already given.
  EXPECT_EQ(link.sent().size(), 1u);
  for (Peer* peer : {&first, &second}) {
    Send(*peer, StartCdr(5));
    // systemResourceAvailability, internalResourceBusy (3)
    EXPECT_TRUE(ErrorWith(*peer, peer->frames.size() - 1, "A3 03 0A 01 03"));
  }
  // The second stop is answered here, the first goes to the node.
  Send(second, StopCdr(6));
  EXPECT_EQ(InvokeIdOf(*ClientUnit(second, second.frames.size() - 1)), 6);
  EXPECT_EQ(link.sent().size(), 1u);
  Send(first, StopCdr(7));
  ASSERT_EQ(link.sent().size(), 2u);
  EXPECT_EQ(OperationOf(*NodeUnit(1)), CSTA3V6::kStopCDRTransmission);
  // The list is empty as soon as the last stop is forwarded; the node has not answered it here.
  EXPECT_TRUE(node.CdrClientsForTest().empty());
}

TEST_F(RegistrationTest, HeartbeatClientsGetTheirEscapeEveryRepetitionTime) {
  Peer& peer = Client();
  Peer& other = Client();
  Send(peer, units::AclEscape(3, MaintFrame(MAINT::SwitchHeartbeatOff, 1, {})));
  // operation requestIncompatibleWithObject (2): nobody is registered
  EXPECT_TRUE(ErrorWith(peer, 0, "A0 03 0A 01 02"));
  Send(peer, units::AclEscape(4, MaintFrame(MAINT::SwitchHeartbeatOn, 0, {})));
  EXPECT_TRUE(ErrorWith(peer, 1, "A0 03 0A 01 03")) << "valueOutOfRange without a time";
  EXPECT_TRUE(node.HeartbeatClientsForTest().empty());

  Send(peer, units::AclEscape(5, MaintFrame(MAINT::SwitchHeartbeatOn, 0, 10)));
  ASSERT_EQ(peer.frames.size(), 3u);
  const auto answer = ClientUnit(peer, 2);
  EXPECT_EQ(InvokeIdOf(*answer), 5);
  // Refers into `answer`, which therefore has to stay in scope: the cross reference is needed
  // again for the beats and the switch-off requests below.
  const MAINT& registered = *FrameOf(*answer)->PayloadAs<MAINT>();
  EXPECT_EQ(registered.MessageType, MAINT::HeartbeatMessage);
  EXPECT_EQ(registered.CrossRef, node.HeartbeatClientsForTest().front().heartbeatId);
  // Day, month, year: 4 May 2026, with the year as two digits.
  EXPECT_EQ(*registered.Date, (std::array<std::uint8_t, 3>{4, 5, 26}));
  EXPECT_EQ(*registered.Time, (std::array<std::uint8_t, 3>{10, 11, 12}));

  Tick(9);
  EXPECT_EQ(peer.frames.size(), 3u);
  EXPECT_TRUE(link.sent().empty()) << "no heartbeat to the node yet";
  Tick();
  ASSERT_EQ(peer.frames.size(), 4u) << "due after 10 s";
  const auto beat = ClientUnit(peer, 3);
  EXPECT_EQ(InvokeIdOf(*beat), 0x7FFF);
  EXPECT_EQ(FrameOf(*beat)->PayloadAs<MAINT>()->CrossRef, registered.CrossRef);
  // 20 s in all. That is past the node heartbeat due at 15 s but short of the 25 s at which a
  // silent node is dropped, so the client is still connected.
  Tick(10);
  EXPECT_EQ(peer.frames.size(), 5u);
  EXPECT_TRUE(other.frames.empty());

  // A switch-off needs both the right connection and the right cross reference. Here the reference
  // is right and the client wrong; the next request has it the other way round, and both get the
  // same error.
  Send(other, units::AclEscape(6, MaintFrame(MAINT::SwitchHeartbeatOff, registered.CrossRef, {})));
  EXPECT_TRUE(ErrorWith(other, 0, "A0 03 0A 01 11")) << "not its registration";
  Send(peer,
       units::AclEscape(7, MaintFrame(MAINT::SwitchHeartbeatOff, registered.CrossRef + 1, {})));
  EXPECT_TRUE(ErrorWith(peer, 5, "A0 03 0A 01 11"));
  Send(peer, units::AclEscape(8, MaintFrame(MAINT::SwitchHeartbeatOff, registered.CrossRef, {})));
  ASSERT_EQ(peer.frames.size(), 7u) << "exactly one answer each";
  EXPECT_EQ(ToHex(peer.Body(6)), testing::NormalHex("A2 03 02 01 08"));
  EXPECT_TRUE(node.HeartbeatClientsForTest().empty());
}

TEST_F(RegistrationTest, ADisconnectTakesItsRegistrationsAndOnlyItsFirstPendingRequest) {
  Peer& leaving = Client();
  Peer& staying = Client();
  Send(leaving, AmhostFeatures(3, "200", 16));
  Send(staying, AmhostFeatures(4, "200", 16));
  ASSERT_EQ(node.HCBitsForTest().size(), 1u) << "recorded once";
  EXPECT_EQ(node.HCBitsForTest().front().connection, leaving.connection->ConnectionNumber());
  Send(leaving, units::AclEscape(5, MaintFrame(MAINT::SwitchHeartbeatOn, 0, 10)));
  // Drops the two forwarded escapes, so that the monitor start becomes unit 0 and its id can be
  // read for the node's answer.
  link.state().sent.clear();
  Send(leaving, pbx_node_sim::MakeMonitorStart(6, "300"));
  // Running: the client's end stops it at once.
  FromNode(pbx_node_sim::MakeMonitorStartResult(InvokeIdOf(*NodeUnit(0)), Octets{0x0A, 0x0B}));
  Send(leaving, pbx_node_sim::MakeMakeCall(7, "300", "400"));
  Send(leaving, pbx_node_sim::MakeMakeCall(8, "300", "400"));
  // Entered directly in the list: a START escape would go to the node and add a pending request,
  // upsetting the count of four below.
  node.DataServiceClientsForTest().push_back(
      CTDSClients{leaving.connection->ConnectionNumber(), {}, {}});
  ASSERT_EQ(node.PendingRequestsForTest().size(), 4u) << "two escapes and two calls";
  link.state().sent.clear();

  // The node may drop the connection from here on, so `leaving.connection` must not be used again;
  // the checks below look at the node's lists and at `staying`.
  leaving.connection->Disconnect(10054);
  loop.Poll();
  EXPECT_TRUE(node.HeartbeatClientsForTest().empty());
  EXPECT_TRUE(node.SharedMonitorsForTest().empty());
  EXPECT_TRUE(node.DataServiceClientsForTest().empty());
  EXPECT_TRUE(node.HCBitsForTest().empty());
  // Of the leaving client's three requests its escape goes and its two calls stay, beside the
  // escape of the other client: 4 - 1 = 3.
  EXPECT_EQ(node.PendingRequestsForTest().size(), 3u) << "only the first goes";
  ASSERT_EQ(link.sent().size(), 2u) << "monitorStop, then the host-controlled bit delete";
  EXPECT_EQ(OperationOf(*NodeUnit(0)), CSTA3V6::kMonitorStop);
  EXPECT_EQ(ToHex(link.sent()[1]),
            ToHex(Encode(units::HostControlledBitDelete(InvokeIdOf(*NodeUnit(1)), "200"))));
  EXPECT_TRUE(Listed(staying));
}

TEST_F(RegistrationTest, DataPathClientsRegisterAtTheNodeOnceAndStopThere) {
  Peer& first = Client();
  Peer& second = Client();
  Send(first, units::AclEscape(3, Tds(ACL2::START)));
  ASSERT_EQ(link.sent().size(), 1u) << "the first registration asks the node";
  FromNode(units::AclEscapeResult(InvokeIdOf(*NodeUnit(0)), Tds(ACL2::STARTACK)));
  ASSERT_EQ(node.DataServiceClientsForTest().size(), 1u);
  Send(second, units::AclEscape(4, Tds(ACL2::START)));
  EXPECT_EQ(FrameOf(*ClientUnit(second, 0))->Action, ACL2::STARTACK) << "answered here";
  EXPECT_EQ(node.DataServiceClientsForTest().size(), 2u);

  // A path the client was never offered: it is told to stop it.
  auto crossRef = [] {
    // Made anew on each call, so that no two units share one cross reference object.
    auto* id = new IOCrossRefID;
    id->choiceId = IOCrossRefID::switchProvidedCid;
    id->switchProvided = new asn1::AsnOcts("\x0A", 1);
    return id;
  };
  auto pathResult = [&](std::int32_t invokeId) {
    auto* result = new StartDataPathResult;
    result->ioCrossRefID = crossRef();
    return units::Result(invokeId, CSTA3V6::kStartDataPath, result);
  };
  // No path was offered under invoke id 99, so this result matches nothing.
  Send(second, pathResult(99));
  ASSERT_EQ(second.frames.size(), 2u);
  EXPECT_EQ(OperationOf(*ClientUnit(second, 1)), CSTA3V6::kStopDataPath);

  // The node's paths: offered, taken by one client, its data, its stop.
  FromNode(pbx_node_sim::MakeStartDataPath(60, "200", 9));
  // The START answer and the offer; the second client has the stopDataPath as well. Every
  // registered client is offered the path.
  EXPECT_EQ(first.frames.size(), 2u);
  EXPECT_EQ(second.frames.size(), 3u);
  Send(first, pathResult(60));
  // The registration and this result: neither the second client's START nor its stray result 99
  // reached the node.
  ASSERT_EQ(link.sent().size(), 2u) << "the result goes to the node";
  // The second client registered last, so it is at the back of the list.
  EXPECT_TRUE(node.DataServiceClientsForTest().back().dataPaths.empty()) << "the other lost it";
  auto* data = new SendDataArgument;
  data->ioCrossRefID = crossRef();
  FromNode(units::Invoke(61, CSTA3V6::kSendData, data));
  EXPECT_EQ(first.frames.size(), 3u);
  EXPECT_EQ(second.frames.size(), 3u);

  // Deregistration: forwarded; the node's confirmation ends the registration.
  link.state().sent.clear();
  Send(first, units::AclEscape(5, Tds(ACL2::STOP)));
  ASSERT_EQ(link.sent().size(), 1u);
  FromNode(units::AclEscapeResult(InvokeIdOf(*NodeUnit(0)), Tds(ACL2::STARTNACK)));
  // Frame 3 follows the START answer, the offer and the data.
  EXPECT_EQ(FrameOf(*ClientUnit(first, 3))->Action, ACL2::STARTNACK);
  EXPECT_EQ(node.DataServiceClientsForTest().size(), 1u);
}

TEST_F(RegistrationTest, TheHeartbeatGoesOutAfterThePeriodAndASilentNodeIsDeclaredDead) {
  Peer& peer = Client();
  ASSERT_EQ(node.HeartbeatCounterForTest(), 1) << "the node's systemStatus is a life sign";
  Tick(14);
  EXPECT_TRUE(link.sent().empty());
  Tick();
  ASSERT_EQ(link.sent().size(), 1u) << "15 s after the last life sign";
  const auto heartbeat = NodeUnit(0);
  EXPECT_EQ(static_cast<int>(heartbeat->rOSE->roiv_apdu->operation_value), CSTA3V6::kSystemStatus);
  // An error answer is a life sign too.
  FromNode(pbx_node_sim::MakeGenericError(InvokeIdOf(*heartbeat)));
  EXPECT_FALSE(node.IsHeartbeatOutstandingForTest());
  // The error answer restarted the period at 15 s, so the next heartbeat is due at 30 s.
  Tick(15);
  ASSERT_EQ(link.sent().size(), 2u);
  Tick(9);
  EXPECT_TRUE(Listed(peer));
  Tick();
  EXPECT_EQ(Texts(kEventHeartbeatTimeout), std::vector<std::string>{"HeartbeatTimeout"})
      << "10 s after that heartbeat, 25 s after the last life sign";
  EXPECT_FALSE(Listed(peer));
  EXPECT_TRUE(Contains(peer.frames.back(), "64 06 80 01 01 81 01 01")) << "the clients' abort";
  // At least one, since the number of close calls is not what matters here.
  EXPECT_GE(CountCalls("CloseConnection"), 1);
}

TEST_F(RegistrationTest, OverdueRequestsAreFailedOnceEvenAcrossATickWrap) {
  Peer& peer = Client();
  Send(peer, pbx_node_sim::MakeMakeCall(7, "200", "300"));
  clock.Advance(4000ms);
  node.OnTimer(0);
  clock.Advance(1000ms);
  node.OnTimer(0);
  // The fixture sets a time-out of 5 s, and a request fails only when its age exceeds it: 4,000 +
  // 1,000 ms is just on the limit, one more millisecond is past it.
  EXPECT_TRUE(peer.frames.empty()) << "5,000 ms is not overdue";
  clock.Advance(1ms);
  node.OnTimer(0);
  loop.Poll();
  ASSERT_EQ(peer.frames.size(), 1u);
  // 02 01 07 is the client's own invoke id 7, 02 01 01 the error code, and A7 02 05 00 a parameter
  // holding a NULL.
  EXPECT_EQ(ToHex(peer.Body(0)), testing::NormalHex("A3 0A 02 01 07 02 01 01 A7 02 05 00"));
  EXPECT_EQ(Texts(kEventMessageLost).size(), 1u);

  // Stored one second before the tick counter wraps: failed after its time-out, no event.
  clock.SetSteadyMilliseconds(0xFFFFFFFFull - 1000);
  Send(peer, pbx_node_sim::MakeMakeCall(8, "200", "300"));
  // The 32-bit tick count is now 1999, smaller than when the request was stored, yet its age is
  // 3,000 ms. The next step makes it 6,000 ms, past the 5,000 allowed.
  clock.Advance(3000ms);
  node.OnTimer(0);
  EXPECT_EQ(peer.frames.size(), 1u) << "not yet: the wrap alone fails nothing";
  clock.Advance(3000ms);
  node.OnTimer(0);
  loop.Poll();
  ASSERT_EQ(peer.frames.size(), 2u);
  EXPECT_EQ(InvokeIdOf(*ClientUnit(peer, 1)), 8);
  EXPECT_EQ(Texts(kEventMessageLost).size(), 1u);
}

TEST_F(RegistrationTest, ANodeHeartbeatChecksTheQueueOfTheLink) {
  Client();
  node.SetLinkType(3);  // serial: 30 and 60
  // 31 is one above the lower limit, while the high-water mark lies exactly on the upper one,
  // which does not yet raise the second event.
  link.state().queueCurrent = 31;
  link.state().queueHighWater = 60;
  FromNode(pbx_node_sim::MakeNodeHeartbeat(70, 5));
  EXPECT_EQ(
      Texts(kEventMessageQueue50),
      std::vector<std::string>{"Node: 7 Alpha Message Queue contains Messages for appr.5 sec"});
  EXPECT_TRUE(Texts(kEventMessageQueue100).empty());
  EXPECT_EQ(link.state().queueResets, 1);
  EXPECT_TRUE(link.sent().empty()) << "no answer to the node";
}

TEST_F(RegistrationTest, TheTracerStatusIsReportedOncePerLink) {
  Client();
  for (int i = 0; i < 2; ++i) FromNode(pbx_node_sim::MakeTracerStatusResult(80 + i));
  // Other link reports may share this event id, so the test looks at the last text instead of
  // counting them.
  const auto reports = Texts(kEventLinkEstablished);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(),
            "Node: 7 Alpha: Tracer Status Info: Max Queued Messages = 1 Present Queued Messages = "
            "2 Max Used CTI Tasks = 3 Present Used CTI Tasks = 4 Max Send Bytes = 5 Max Receive "
            "Bytes = 6");
  ASSERT_EQ(link.sent().size(), 1u) << "one reset";
  EXPECT_EQ(FrameOf(*NodeUnit(0))->Action, ACL2::RESET_QUEUE);
}

TEST(HeartbeatFrame, TheYearOctetIsTheYearWithinTheCentury) {
  // For 2013 and 2026 the octet is the year less 2000. For 2000 and 1999 it is the low byte of the
  // whole year: 2000 is 0x7D0 and gives 0xD0, 1999 is 0x7CF and gives 0xCF.
  const struct {
    std::uint16_t year;
    std::uint8_t octet;
  } cases[] = {{2013, 13}, {2026, 26}, {2000, 0xD0}, {1999, 0xCF}};
  for (const auto& c : cases) {
    platform::SystemTime time;
    time.wYear = c.year;
    EXPECT_EQ((*units::HeartbeatFrame(1, time).PayloadAs<MAINT>()->Date)[2], c.octet) << c.year;
  }
}

}  // namespace
}  // namespace korvane::dispatcher
