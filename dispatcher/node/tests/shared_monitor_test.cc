// Shared device monitors: the filter masks, and clients sharing one node monitor per
// device through a node object.
#include "client_fixture.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/monitor_connector.h"
#include "korvane/gen/operations.h"

namespace korvane::dispatcher {

namespace units = codec::units;
namespace {

// callControl with held filtered: 80 04 06 01 00 00 on the wire.
MonitorFilter HeldFiltered() {
  // Eighteen bits need three octets, the last with six unused. Bit strings count from the top bit
  // of the first octet, so held, bit 7, is that octet's lowest bit and gives 01 00 00.
  MonitorFilter filter;
  filter.callControl = new CallControlEvents;
  filter.callControl->Assign(18);
  filter.callControl->SetBit(CallControlEvents::held);
  return filter;
}

// A report of the family and alternative, without the event's members.
CSTAEventReportArgument EventOf(EventSpecificInfo::ChoiceIdEnum family, int alternative) {
  CSTAEventReportArgument event;
  // The choice id and the member pointer are set separately, so each case has to build the member
  // that belongs to its family.
  auto* info = event.eventSpecificInfo = new EventSpecificInfo;
  info->choiceId = family;
  switch (family) {
    case EventSpecificInfo::callAssociatedEventsCid:
      info->callAssociatedEvents = new CallAssociatedEvents1;
      info->callAssociatedEvents->choiceId =
          static_cast<CallAssociatedEvents1::ChoiceIdEnum>(alternative);
      break;
    case EventSpecificInfo::deviceMaintenanceEventsCid:
      info->deviceMaintenanceEvents = new DeviceMaintenanceEvents1;
      info->deviceMaintenanceEvents->choiceId =
          static_cast<DeviceMaintenanceEvents1::ChoiceIdEnum>(alternative);
      break;
    case EventSpecificInfo::voiceUnitEventsCid:
      info->voiceUnitEvents = new VoiceUnitEvents1;
      info->voiceUnitEvents->choiceId = static_cast<VoiceUnitEvents1::ChoiceIdEnum>(alternative);
      break;
    // A family without a case of its own still gets callControlEvents built, under its own choice
    // id. A table row for a further family therefore needs a case here first.
    default:
      info->callControlEvents = new CallControlEvents1;
      info->callControlEvents->choiceId =
          static_cast<CallControlEvents1::ChoiceIdEnum>(alternative);
      break;
  }
  return event;
}

TEST(MonitorMasks, AFamilysBitStringReadsLittleEndianWithItsUnusedPositionsSet) {
  const MonitorFilter held = HeldFiltered();
  const MonitorMasks masks = MasksOf(&held);
  // The octets 01 00 00 are read low octet first. The six unused positions of the third octet turn
  // it into 3F, and the fourth octet, which 18 bits do not reach, reads FF: together 0xFF3F0001.
  EXPECT_EQ(masks[0], 0xFF3F0001u);
  // A family the filter leaves out reads as 0, which filters nothing. Set positions appear only in
  // a family that is present.
  for (std::size_t f = 1; f < kMonitorFilterFamilies; ++f) EXPECT_EQ(masks[f], 0u) << f;
  // Rebuilt: every family with its bit count and the named bits only.
  MonitorFilter rebuilt;
  FillFilter(rebuilt, masks);
  ASSERT_NE(rebuilt.callControl, nullptr);
  EXPECT_EQ(rebuilt.callControl->BitLen(), 18u);
  EXPECT_TRUE(rebuilt.callControl->GetBit(CallControlEvents::held));
  // The 3F that the mask carries in the third octet must not come back as filter bits, or the
  // rebuilt string would have bits set past its length of 18.
  EXPECT_EQ(rebuilt.callControl->Octets()[2], 0u);
  ASSERT_NE(rebuilt.private1, nullptr);
  // One of the families the filter did not have: it is built all the same, with its own length.
  EXPECT_EQ(rebuilt.private1->BitLen(), 1u);
  // The round trip is stable: reading the rebuilt filter sets the unused positions again and gives
  // the same mask.
  EXPECT_EQ(MasksOf(&rebuilt)[0], masks[0]);
}

TEST(MonitorMasks, EventsPassByTheirFilterBitWithTheThreeRenamedOnes) {
  const struct {
    const char* name;
    EventSpecificInfo::ChoiceIdEnum family;
    int alternative;
    // The position in the family's filter bit string, which need not equal the event's
    // alternative: deviceCapsChanged is alternative 1 with bit 2, outOfService is alternative 2
    // with bit 1, and voiceStop is alternative 3 with bit 0.
    std::size_t filterBit;
  } cases[] = {
      {"held", EventSpecificInfo::callControlEventsCid, CallControlEvents1::heldCid, 7},
      {"bridged", EventSpecificInfo::callControlEventsCid, CallControlEvents1::bridgedCid, 15},
      {"digitsGenerated", EventSpecificInfo::callAssociatedEventsCid, 2, 2},
      {"telephonyTonesGenerated", EventSpecificInfo::callAssociatedEventsCid, 3, 3},
      {"deviceCapsChanged", EventSpecificInfo::deviceMaintenanceEventsCid, 1, 2},
      {"outOfService", EventSpecificInfo::deviceMaintenanceEventsCid, 2, 1},
      {"voiceStop", EventSpecificInfo::voiceUnitEventsCid, 3, 0},
  };
  for (const auto& c : cases) {
    const CSTAEventReportArgument event = EventOf(c.family, c.alternative);
    CClientMonitor monitor;
    EXPECT_TRUE(monitor.Passes(event)) << c.name << ": mask 0 filters nothing";
    // The family's choice id doubles as the index into the masks, so the two orders have to agree.
    const std::size_t family = static_cast<std::size_t>(c.family);
    // Turns a bit string position into a mask bit: the octet stays, the order within it is
    // reversed. Position 7 becomes bit 0 (0x1), position 15 becomes 8 + 7 - 7 = 8 (0x100), and
    // position 2 becomes bit 5 (0x20).
    monitor.masks[family] = std::uint32_t{1} << (c.filterBit / 8 * 8 + 7 - c.filterBit % 8);
    EXPECT_FALSE(monitor.Passes(event)) << c.name;
    // The complement filters every position but the event's own, so a lookup that used the
    // alternative in place of the renamed bit would fail here.
    monitor.masks[family] = ~monitor.masks[family];
    EXPECT_TRUE(monitor.Passes(event)) << c.name << ": only its own bit counts";
  }
  // Alternative 40 is held back although the mask is 0: an event that has no filter bit does not
  // pass by default.
  EXPECT_FALSE(CClientMonitor{}.Passes(EventOf(EventSpecificInfo::callControlEventsCid, 40)));
}

// A set mask bit holds an event back, so the union of what clients want is the bitwise AND of
// their masks. Merge and Recompute return whether the combined masks changed, which tells the
// caller if the node's filter has to follow.
TEST(MonitorMasks, UpdateKeepsAbsentFamiliesAndCombinedFiltersAreUnions) {
  CClientMonitor a;
  MonitorFilter voiceOnly;
  voiceOnly.voiceUnit = new VoiceUnitEvents;
  voiceOnly.voiceUnit->Assign(7);
  voiceOnly.voiceUnit->SetBit(VoiceUnitEvents::play);
  // Sets all families: voiceUnit from the filter and the others to 0. UpdateMasks below touches
  // only the families its filter names.
  a.SetMasks(&voiceOnly);
  const MonitorFilter held = HeldFiltered();
  a.UpdateMasks(held);
  EXPECT_EQ(a.masks[0], 0xFF3F0001u);
  // Seven bits leave one position of the octet unused: play gives 40, the unused position adds 01,
  // and the three absent octets read FF.
  EXPECT_EQ(a.masks[6], 0xFFFFFF41u) << "voiceUnit kept";

  // A family the first filter lacks counts as wanting all: a join never narrows it.
  CMonitorConnector connector;
  // The new connector has no client yet, so taking over the first client's masks already counts as
  // a change.
  EXPECT_TRUE(connector.Merge(a.masks));
  CClientMonitor b;
  b.SetMasks(&held);
  // Only voiceUnit moves: 0xFFFFFF41 combined with b's 0 gives 0. The callControl masks of a and b
  // are equal, so merging b a second time changes nothing.
  EXPECT_TRUE(connector.Merge(b.masks)) << "b wants every voiceUnit event";
  EXPECT_FALSE(connector.Merge(b.masks));
  connector.clientMonitors = {a, b};
  // Recompute builds the masks from the listed clients alone. With a and b listed it arrives at
  // what the merges left, so there is no change to report.
  EXPECT_FALSE(connector.Recompute());
  connector.clientMonitors.pop_back();
  // Without b the voiceUnit mask goes back from 0 to 0xFFFFFF41. Merge can only clear bits, so
  // narrowing after a client leaves needs Recompute.
  EXPECT_TRUE(connector.Recompute());
  connector.clientMonitors.clear();
  EXPECT_TRUE(connector.Recompute());
  EXPECT_EQ(connector.combinedMasks[0], 0xFFFFFFFFu) << "no client wants anything";
}

// Plays both sides of the node object: Send passes in a client's unit and FromNode a unit of the
// node, while link.sent() and each peer's frames collect what comes out. Both lists grow through a
// test, so the indices and counts in the checks are cumulative unless a test clears the list.
class SharedMonitorTest : public ClientConnectionTest {
 protected:
  // Needs at least one frame, since with none the index size() - 1 wraps round. Check the frame
  // count first.
  std::unique_ptr<CSTAMsg> Last(const Peer& peer) const {
    return ClientUnit(peer, peer.frames.size() - 1);
  }
  // Takes four kinds of unit: a monitorStart result, an event report, and the invokes of
  // changeMonitorFilter and monitorStop. A result is taken to be monitorStart's without a look at
  // its operation, so other results must not be passed.
  static Octets CrossRefOf(const CSTAMsg& unit) {
    const asn1::AsnOcts* octets = nullptr;
    if (unit.rOSE->choiceId == ROSEapdus::rors_apduCid) {
      octets = &dynamic_cast<const MonitorStartResult*>(unit.rOSE->rors_apdu->rORSapduSeq->result)
                    ->crossRefIdentifier;
    } else if (const auto* event =
                   dynamic_cast<const CSTAEventReportArgument*>(unit.rOSE->roiv_apdu->argument)) {
      octets = &event->crossRefIdentifier;
    } else if (const auto* change = dynamic_cast<const ChangeMonitorFilterArgument*>(
                   unit.rOSE->roiv_apdu->argument)) {
      octets = &change->crossRefIdentifier;
    } else {
      octets = &dynamic_cast<const MonitorStopArgument*>(unit.rOSE->roiv_apdu->argument)
                    ->crossRefIdentifier;
    }
    // A copy, so callers may pass a unit that lives only for the expression, as in
    // CrossRefOf(*Last(a)).
    return Octets(octets->Octets(), octets->Octets() + octets->Length());
  }
  // A unit that is not an invoke gives -1, so a comparison with an operation fails instead of
  // reading an absent roiv_apdu.
  static int OperationOf(const CSTAMsg& unit) {
    return unit.rOSE->choiceId == ROSEapdus::roiv_apduCid
               ? static_cast<int>(unit.rOSE->roiv_apdu->operation_value)
               : -1;
  }
  // The reference points into the decoded unit. Use it within the same expression or keep the unit
  // in a variable.
  static const MonitorFilter& RequestedFilterOf(const CSTAMsg& change) {
    return *dynamic_cast<const ChangeMonitorFilterArgument*>(change.rOSE->roiv_apdu->argument)
                ->requestedFilterList;
  }
  // The node's monitorStart answered with its cross reference 0A 0B.
  void NodeStarts(std::size_t index = 0) {
    // The index counts the units sent to the node. The result has to carry the invoke id of that
    // unit, since the node object uses its own towards the node and not the client's.
    const auto start = NodeUnit(index);
    // A failed assertion leaves only this helper. A test that must stop as well wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(OperationOf(*start), CSTA3V6::kMonitorStart);
    FromNode(pbx_node_sim::MakeMonitorStartResult(start->rOSE->roiv_apdu->invokeID, kNodeCrossRef));
  }
  // An overload because C++ does not allow a non-static member such as kNodeCrossRef as a default
  // argument.
  void HeldFromNode() { HeldFromNode(kNodeCrossRef); }
  void HeldFromNode(const Octets& crossRef) {
    FromNode(pbx_node_sim::MakeCallEvent(77, crossRef, CallControlEvents1::heldCid, Octets{1},
                                         "200", "300"));
  }

  // Distinct from the 02 01 and 03 01 that clients are given below, so a unit that carries the
  // wrong side's cross reference is noticed.
  const Octets kNodeCrossRef = {0x0A, 0x0B};
};

TEST_F(SharedMonitorTest, TwoClientsOnOneDeviceShareOneNodeMonitor) {
  Peer& a = Client();
  Peer& b = Client();
  // Uses up 258 numbers so that A's monitor gets 258, or 0x0102. Its two octets differ, which
  // makes their order visible; B's 259 then reads 03 01.
  for (int i = 0; i < 258; ++i) node.GetNextMonitorCrossRef();
  const MonitorFilter held = HeldFiltered();
  Send(a, pbx_node_sim::MakeMonitorStart(3, "200", &held));
  ASSERT_EQ(link.sent().size(), 1u);
  EXPECT_TRUE(a.frames.empty()) << "the node's result answers the first";
  NodeStarts();
  ASSERT_EQ(a.frames.size(), 1u);
  EXPECT_EQ(ToHex(CrossRefOf(*Last(a))), "02 01") << "number 258, low byte first";
  // The client's own invoke id is put back on the result, whatever id the request had on the link.
  EXPECT_EQ(static_cast<std::int32_t>(Last(a)->rOSE->rors_apdu->invokeID), 3);

  // B wants held too: answered at once, and one changeMonitorFilter widens the node's.
  Send(b, pbx_node_sim::MakeMonitorStart(4, "200"));
  ASSERT_EQ(b.frames.size(), 1u);
  // 55 02 is the tag and length of the cross reference, followed by B's number 259 with the low
  // octet first.
  EXPECT_TRUE(Contains(b.Body(0), "55 02 03 01"));
  ASSERT_EQ(link.sent().size(), 2u);
  const auto change = NodeUnit(1);
  EXPECT_EQ(OperationOf(*change), CSTA3V6::kChangeMonitorFilter);
  EXPECT_EQ(CrossRefOf(*change), kNodeCrossRef);
  // A's callControl mask 0xFF3F0001 combined with B's 0 is 0, so the node has to report held
  // although A does not want it.
  EXPECT_FALSE(RequestedFilterOf(*change).callControl->GetBit(CallControlEvents::held));

  // A held event reaches B only, under B's cross reference.
  HeldFromNode();
  // The node now sends held events for the device, and A's own masks are what keep this one from
  // A.
  EXPECT_EQ(a.frames.size(), 1u);
  ASSERT_EQ(b.frames.size(), 2u);
  EXPECT_EQ(ToHex(CrossRefOf(*Last(b))), "03 01");
  HeldFromNode(Octets{0x0C, 0x0D});
  EXPECT_EQ(b.frames.size(), 2u) << "an unknown cross reference reaches nobody";

  // B's stop is answered here and narrows the node's filter to A's.
  Send(b, pbx_node_sim::MakeMonitorStop(5, Octets{0x03, 0x01}));
  ASSERT_EQ(b.frames.size(), 3u);
  EXPECT_EQ(Last(b)->rOSE->choiceId, ROSEapdus::rors_apduCid);
  // A stop from one of several clients becomes a changeMonitorFilter; a monitorStop here would end
  // A's monitor too.
  ASSERT_EQ(link.sent().size(), 3u);
  EXPECT_TRUE(RequestedFilterOf(*NodeUnit(2)).callControl->GetBit(CallControlEvents::held));

  // A's stop, the last, goes to the node under the node's cross reference.
  Send(a, pbx_node_sim::MakeMonitorStop(6, Octets{0x02, 0x01}));
  ASSERT_EQ(link.sent().size(), 4u);
  const auto stop = NodeUnit(3);
  EXPECT_EQ(CrossRefOf(*stop), kNodeCrossRef);
  // The shared monitor goes as soon as the stop is sent, before the node answers. The pending
  // invoke alone must be enough to lead the node's result back to A under invoke id 6.
  EXPECT_TRUE(node.SharedMonitorsForTest().empty());
  FromNode(pbx_node_sim::MakeNoDataResult(stop->rOSE->roiv_apdu->invokeID, CSTA3V6::kMonitorStop));
  EXPECT_EQ(a.frames.size(), 2u);
  EXPECT_EQ(static_cast<std::int32_t>(Last(a)->rOSE->rors_apdu->invokeID), 6);
}

TEST_F(SharedMonitorTest, AJoinerWhileTheNodeStartsGetsItsFilterThroughOnceTheResultCame) {
  Peer& a = Client();
  Peer& b = Client();
  const MonitorFilter held = HeldFiltered();
  Send(a, pbx_node_sim::MakeMonitorStart(3, "200", &held));
  // B's join clears the held bit in the combined masks while the node is still starting with A's
  // filter. The change is kept until the result brings the cross reference that a
  // changeMonitorFilter has to name.
  Send(b, pbx_node_sim::MakeMonitorStart(4, "200"));
  EXPECT_EQ(b.frames.size(), 1u) << "answered at once";
  EXPECT_EQ(link.sent().size(), 1u) << "no change without the node's cross reference";
  NodeStarts();
  EXPECT_EQ(a.frames.size(), 1u);
  EXPECT_EQ(b.frames.size(), 1u) << "the node's result is the starter's alone";
  ASSERT_EQ(link.sent().size(), 2u);
  EXPECT_EQ(OperationOf(*NodeUnit(1)), CSTA3V6::kChangeMonitorFilter);
  EXPECT_EQ(CrossRefOf(*NodeUnit(1)), kNodeCrossRef);
}

TEST_F(SharedMonitorTest, ANodeErrorOnMonitorStartAnswersEveryClientAndEndsTheMonitor) {
  Peer& a = Client();
  Peer& b = Client();
  Send(a, pbx_node_sim::MakeMonitorStart(3, "200"));
  Send(b, pbx_node_sim::MakeMonitorStart(4, "200"));
  // B was already told that its monitor runs, so a second answer under the same invoke id 4 is how
  // it learns that the monitor is gone.
  FromNode(pbx_node_sim::MakeGenericError(NodeUnit(0)->rOSE->roiv_apdu->invokeID));
  ASSERT_EQ(a.frames.size(), 1u);
  EXPECT_EQ(Last(a)->rOSE->choiceId, ROSEapdus::roer_apduCid);
  EXPECT_EQ(static_cast<std::int32_t>(Last(a)->rOSE->roer_apdu->invokeID), 3);
  ASSERT_EQ(b.frames.size(), 2u) << "its monitorStart result, then the error";
  EXPECT_EQ(Last(b)->rOSE->choiceId, ROSEapdus::roer_apduCid);
  EXPECT_EQ(static_cast<std::int32_t>(Last(b)->rOSE->roer_apdu->invokeID), 4);
  EXPECT_TRUE(node.SharedMonitorsForTest().empty());
}

// Untraced clients share one encoding of the event, patched with each one's cross
// reference: the bytes are those of the event encoded for that client alone. The second
// event's holding device holds the marker the patch place is looked up by, so that place
// is found the other way, by a second encoding.
TEST_F(SharedMonitorTest, AnEventEncodedOnceReachesEachClientUnderItsOwnCrossReference) {
  node.SetTraceFlag(false);
  std::vector<Peer*> peers;
  for (int i = 0; i < 3; ++i) peers.push_back(&Client());
  // Only the first start reaches the node, so one NodeStarts serves all three. None of them
  // filters anything, so the joins call for no changeMonitorFilter either.
  for (int i = 0; i < 3; ++i) Send(*peers[i], pbx_node_sim::MakeMonitorStart(3 + i, "200"));
  NodeStarts();
  std::vector<Octets> crossRefs;
  for (Peer* peer : peers) {
    ASSERT_EQ(peer->frames.size(), 1u);
    crossRefs.push_back(CrossRefOf(*Last(*peer)));
  }
  // The letter U is 0x55, so the second device reads 55 02 FF FF after its first character: the
  // same tag and length as a real two-octet cross reference. A patch written there would spoil the
  // device and leave the cross reference wrong.
  const std::string holdingDevices[] = {"200", std::string("2U\x02\xFF\xFF", 5)};
  for (std::size_t k = 0; k < std::size(holdingDevices); ++k) {
    FromNode(pbx_node_sim::MakeCallEvent(77, kNodeCrossRef, CallControlEvents1::heldCid, Octets{1},
                                         holdingDevices[k], "300"));
    for (std::size_t i = 0; i < peers.size(); ++i) {
      // Frame 0 is the monitorStart result, so event k is frame 1 + k and the count after it is 2
      // + k.
      ASSERT_EQ(peers[i]->frames.size(), 2u + k) << i;
      EXPECT_EQ(
          ToHex(peers[i]->Body(1 + k)),
          ToHex(Encode(pbx_node_sim::MakeCallEvent(77, crossRefs[i], CallControlEvents1::heldCid,
                                                   Octets{1}, holdingDevices[k], "300"))))
          << i << " " << k;
    }
  }
  // With equal cross references the comparisons above would hold even if one client's bytes went
  // to another.
  EXPECT_NE(crossRefs[1], crossRefs[2]);
}

// The node's trace off, the clients get the node's octets under their cross references; a
// client that traces still sees the report decoded, beside the same unit.
TEST_F(SharedMonitorTest, AClientThatTracesSeesTheEventDecodedAndGetsTheSameUnit) {
  node.SetTraceFlag(false);
  Peer& plain = Client();
  Peer& tracing = Client();
  Send(plain, pbx_node_sim::MakeMonitorStart(3, "200"));
  Send(tracing, pbx_node_sim::MakeMonitorStart(4, "200"));
  NodeStarts();
  tracing.connection->SetTraceSwitch(true);
  HeldFromNode();
  for (Peer* peer : {&plain, &tracing}) {
    ASSERT_EQ(peer->frames.size(), 2u);
    // The expected unit is built from the cross reference in the peer's own monitorStart result,
    // frame 0, so a swap between the two clients would show.
    EXPECT_EQ(ToHex(peer->Body(1)), ToHex(Encode(pbx_node_sim::MakeCallEvent(
                                        77, CrossRefOf(*ClientUnit(*peer, 0)),
                                        CallControlEvents1::heldCid, Octets{1}, "200", "300"))));
  }
  EXPECT_TRUE(Traced("held"));
  EXPECT_TRUE(Traced(" S_to_C"));
}

TEST_F(SharedMonitorTest, ChangeMonitorFilterKeepsTheOtherFamiliesAndListsAllEight) {
  Peer& a = Client();
  MonitorFilter voiceOnly;
  voiceOnly.voiceUnit = new VoiceUnitEvents;
  voiceOnly.voiceUnit->Assign(7);
  voiceOnly.voiceUnit->SetBit(VoiceUnitEvents::play);
  Send(a, pbx_node_sim::MakeMonitorStart(3, "200", &voiceOnly));
  NodeStarts();
  const Octets crossRef = CrossRefOf(*Last(a));
  // The request names callControl only. The client's voiceUnit mask from its monitorStart has to
  // survive, as UpdateMasks changes just the families it is given.
  Send(a, pbx_node_sim::MakeChangeMonitorFilter(4, crossRef, HeldFiltered()));
  // Keeps the decoded unit alive, as result and actual below point into it.
  const auto answer = Last(a);
  const auto* result =
      dynamic_cast<const ChangeMonitorFilterResult*>(answer->rOSE->rors_apdu->rORSapduSeq->result);
  ASSERT_NE(result, nullptr);
  const MonitorFilter& actual = *result->actualFilterList;
  const std::vector<const asn1::AsnBits*> families = {actual.callControl,
                                                      actual.callAssociated,
                                                      actual.mediaAttachment,
                                                      actual.physicalDeviceFeature,
                                                      actual.logicalDeviceFeature,
                                                      actual.maintenance,
                                                      actual.voiceUnit,
                                                      actual.private1};
  // Families in which nothing is filtered are listed too, so the client sees its whole filter and
  // not just what it changed.
  for (const asn1::AsnBits* family : families) EXPECT_NE(family, nullptr);
  EXPECT_TRUE(actual.callControl->GetBit(CallControlEvents::held));
  EXPECT_TRUE(actual.voiceUnit->GetBit(VoiceUnitEvents::play));
  // The node's filter narrowed with it.
  ASSERT_EQ(link.sent().size(), 2u);
  // A is the only client, so its new masks are the combined ones and the node can stop reporting
  // held.
  EXPECT_TRUE(RequestedFilterOf(*NodeUnit(1)).callControl->GetBit(CallControlEvents::held));
}

TEST_F(SharedMonitorTest, AnotherClientsCrossReferenceIsInvalid) {
  Peer& a = Client();
  Peer& b = Client();
  Send(a, pbx_node_sim::MakeMonitorStart(3, "200"));
  NodeStarts();
  const Octets crossRef = CrossRefOf(*Last(a));
  // The cross reference exists, but it belongs to A. The lookup has to go by the asking client as
  // well, or B could stop or change A's monitor.
  Send(b, pbx_node_sim::MakeMonitorStop(4, crossRef));
  Send(b, pbx_node_sim::MakeChangeMonitorFilter(5, crossRef, HeldFiltered()));
  ASSERT_EQ(b.frames.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // universalFailure, operation invalidCrossRefID (17)
    EXPECT_TRUE(Contains(b.Body(i), "02 01 01 A0 03 0A 01 11")) << i;
  }
  // Both requests were refused here: A's monitor is still listed, and the link has carried nothing
  // but its monitorStart.
  EXPECT_EQ(node.SharedMonitorsForTest().front().clientMonitors.size(), 1u);
  EXPECT_EQ(link.sent().size(), 1u);
}

TEST_F(SharedMonitorTest, ADefaultLoginMonitorsOnlyItsOwnDevice) {
  database.AddFirewallEntry(testing::Ipv4(127, 0, 0, 1), "201");
  // The entry has to be in the database before the load, and the load has to precede the copy of
  // the login on the next line.
  ASSERT_TRUE(config.Load());
  const configdb::CApplicationLogin single = config.loginTSP1Line;
  Peer& peer = Client(&single);
  // The login itself succeeds; what is refused below is the single monitorStart for a device other
  // than 201.
  ASSERT_TRUE(peer.connection->IsLoggedIn());
  Send(peer, pbx_node_sim::MakeMonitorStart(3, "200"));
  ASSERT_EQ(peer.frames.size(), 1u);
  // universalFailure, security generic (0)
  EXPECT_TRUE(Contains(peer.Body(0), "A1 03 0A 01 00"));
  EXPECT_EQ(Texts(kEventLoginRefused).back(),
            "Attempt to monitor device 200 from IP 127.0.0.1 detected");
  EXPECT_TRUE(link.sent().empty());
  // The same connection may still monitor its own device, so the refusal above did not end it.
  Send(peer, pbx_node_sim::MakeMonitorStart(4, "201"));
  EXPECT_EQ(link.sent().size(), 1u);
}

TEST_F(SharedMonitorTest, MonitorsWithoutADeviceTextNeverShare) {
  Peer& a = Client();
  Send(a, pbx_node_sim::MakeMonitorStart(3, ""));
  Send(a, pbx_node_sim::MakeMonitorStart(4, ""));
  // A join would leave both counts at 1, as it does for two starts on 200. Here each request has a
  // monitor and a monitorStart of its own.
  EXPECT_EQ(node.SharedMonitorsForTest().size(), 2u);
  EXPECT_EQ(link.sent().size(), 2u);
}

TEST_F(SharedMonitorTest, ADisconnectStopsTheMonitorsOnlyItsClientHad) {
  Peer& a = Client();
  Peer& b = Client();
  Send(a, pbx_node_sim::MakeMonitorStart(3, "200"));
  NodeStarts();
  Send(a, pbx_node_sim::MakeMonitorStart(4, "300"));
  // Both monitors get the cross reference 0A 0B from this helper, so the checks below tell them
  // apart by operation and order, not by cross reference.
  NodeStarts(1);
  const MonitorFilter held = HeldFiltered();
  // A wants everything on 300, so B's narrower filter changes nothing at the node until A is gone.
  Send(b, pbx_node_sim::MakeMonitorStart(5, "300", &held));
  // Drops the two monitorStarts, so that NodeUnit(0) and NodeUnit(1) are the units the disconnect
  // causes.
  link.state().sent.clear();
  a.connection->Disconnect(10054);
  // The end of the client is worked off on the loop, so the checks have to wait for this poll.
  loop.Poll();
  ASSERT_EQ(link.sent().size(), 2u);
  EXPECT_EQ(OperationOf(*NodeUnit(0)), CSTA3V6::kMonitorStop) << "device 200";
  // With A gone, B's masks alone count for 300: callControl goes from 0 to 0xFF3F0001. B keeps
  // that monitor, so it is not stopped.
  EXPECT_EQ(OperationOf(*NodeUnit(1)), CSTA3V6::kChangeMonitorFilter) << "300 narrows";
  EXPECT_EQ(node.SharedMonitorsForTest().size(), 1u);
}

// The starter's end while the node starts the monitor: the stop goes under the cross
// reference the node's result brings, also when the starter was the node's last client,
// unless a client joined meanwhile, which keeps it.
TEST_F(SharedMonitorTest, AStarterThatGoesBeforeTheNodesResultLeavesNoMonitorRunningForNobody) {
  enum class Other { kNone, kStays, kJoins };
  const struct {
    const char* name;
    Other other;
  } cases[] = {{"the node's only client", Other::kNone},
               {"another client stays", Other::kStays},
               {"another client joins", Other::kJoins}};
  // The cases run one after the other on the same node object, so each has to end with no client,
  // no shared monitor and an empty sent list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Peer& a = Client();
    Peer* b = c.other != Other::kNone ? &Client() : nullptr;
    Send(a, pbx_node_sim::MakeMonitorStart(3, "200"));
    a.connection->Disconnect(10054);
    loop.Poll();
    ASSERT_EQ(link.sent().size(), 1u) << "no stop without the node's cross reference";
    if (c.other == Other::kJoins) {
      Send(*b, pbx_node_sim::MakeMonitorStart(4, "200"));
      ASSERT_EQ(b->frames.size(), 1u) << "answered at once";
    }
    // The result arrives after its starter has gone. If nobody joined, it brings the cross
    // reference for the stop, which is then the second unit on the link.
    ASSERT_NO_FATAL_FAILURE(NodeStarts());
    if (c.other == Other::kJoins) {
      EXPECT_EQ(link.sent().size(), 1u) << "no stop";
      HeldFromNode();
      EXPECT_EQ(b->frames.size(), 2u) << "the joiner's monitor runs";
      // The joiner is now the last client, so its end sends the stop at once: the node's cross
      // reference is already known.
      b->connection->Disconnect(10054);
      loop.Poll();
    }
    // Stopped once the result came, or at the joiner's end.
    ASSERT_EQ(link.sent().size(), 2u);
    EXPECT_EQ(OperationOf(*NodeUnit(1)), CSTA3V6::kMonitorStop);
    EXPECT_EQ(CrossRefOf(*NodeUnit(1)), kNodeCrossRef);
    EXPECT_TRUE(node.SharedMonitorsForTest().empty());
    // The joiner has already been disconnected above, so this ends only the client that stayed
    // without a monitor.
    if (b != nullptr && Listed(*b)) b->connection->Disconnect(10054);
    loop.Poll();
    // The next case again expects its monitorStart as unit 0 and counts from an empty list.
    link.state().sent.clear();
  }
}

// The node's report reaches its clients by one loop, from the report decoded while the
// node traces and from the node's octets while it does not: either way a client whose
// filter holds the event back gets nothing, and a plain and a tracing client get the
// same unit under their own cross references.
class EventFanOutTest : public SharedMonitorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EventFanOutTest, EachPassingClientGetsTheEventUnderItsCrossReference) {
  node.SetTraceFlag(GetParam());
  Peer& filtering = Client();
  Peer& plain = Client();
  Peer& tracing = Client();
  // Both switches are set outright, so the test does not depend on what a new connection starts
  // with.
  plain.connection->SetTraceSwitch(false);
  tracing.connection->SetTraceSwitch(true);
  const MonitorFilter held = HeldFiltered();
  // The filtering client starts the monitor and the others join later, which widens the combined
  // filter. Held events are then wanted from the node, and only this client's own masks can hold
  // them back.
  Send(filtering, pbx_node_sim::MakeMonitorStart(3, "200", &held));
  NodeStarts();
  Send(plain, pbx_node_sim::MakeMonitorStart(4, "200"));
  Send(tracing, pbx_node_sim::MakeMonitorStart(5, "200"));
  HeldFromNode();
  EXPECT_EQ(filtering.frames.size(), 1u) << "its monitorStart result alone";
  for (Peer* peer : {&plain, &tracing}) {
    ASSERT_EQ(peer->frames.size(), 2u);
    EXPECT_EQ(ToHex(peer->Body(1)), ToHex(Encode(pbx_node_sim::MakeCallEvent(
                                        77, CrossRefOf(*ClientUnit(*peer, 0)),
                                        CallControlEvents1::heldCid, Octets{1}, "200", "300"))));
  }
  // Were the two cross references equal, the loop above could not tell whether each client got its
  // own.
  EXPECT_NE(CrossRefOf(*ClientUnit(plain, 0)), CrossRefOf(*ClientUnit(tracing, 0)));
  EXPECT_TRUE(Traced("held")) << "the tracing client's report, decoded";
}

INSTANTIATE_TEST_SUITE_P(NodeTrace, EventFanOutTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // googletest requires these names to be unique and free of spaces and
                           // punctuation, as they become part of the test's name.
                           return info.param ? "NodeTraces" : "NodeDoesNotTrace";
                         });

}  // namespace
}  // namespace korvane::dispatcher
