// The remote operations of logged-in clients and the node's answers: forwarding under node
// invoke ids, local answers, the escape table, and the routes back.
#include "client_fixture.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"

namespace korvane::dispatcher {

namespace units = codec::units;
namespace {

using privdata::ACL2;

// Plays both ends of the dispatcher and compares what each end receives. A test sends units as a
// client with Send and reads what went on to the node from link.sent(); it answers as the node
// with FromNode and reads what came back from the peer's frames. Both records grow until a test
// clears them, so the counts and indexes checked depend on where that is done. The helpers build
// the frames and rejects that the tests send, and InvokeIdOf reads the id from whichever kind of
// operation a unit carries, which is how a test learns the node's id for its answer.
std::int32_t InvokeIdOf(const CSTAMsg& unit) {
  switch (unit.rOSE->choiceId) {
    case ROSEapdus::roiv_apduCid:
      return unit.rOSE->roiv_apdu->invokeID;
    case ROSEapdus::rors_apduCid:
      return unit.rOSE->rors_apdu->invokeID;
    case ROSEapdus::roer_apduCid:
      return unit.rOSE->roer_apdu->invokeID;
    default:
      // A reject holds its id as a choice, so this needs one with the integer alternative, as
      // Reject() builds it, and not one whose id is null.
      return *unit.rOSE->rorj_apdu->invokeID->asnInt;
  }
}

// Starts from the reject with a null id and turns that id into the given integer, so the
// dispatcher can match it to a request. The null is deleted first because the unit owns it, and
// the choice is switched together with the value so that the two agree.
CSTAMsg Reject(std::int32_t invokeId) {
  CSTAMsg unit = units::UnrecognisedApduReject();
  RORJapduChoice* id = unit.rOSE->rorj_apdu->invokeID;
  delete id->asnNull;
  id->choiceId = RORJapduChoice::asnIntCid;
  id->asnInt = new asn1::AsnInt(invokeId);
  return unit;
}

// The message type alone tells these frames apart: the escape table below expects 1 to be
// forwarded and 2 and 9 to be dropped.
ACL2 Maint(std::uint32_t messageType) {
  ACL2 frame;
  frame.Application = ACL2::MAINTApplication;
  frame.Action = ACL2::AINFO;
  frame.payload.emplace<privdata::MAINT>().MessageType = messageType;
  return frame;
}

privdata::AMHOST_Element AmhostElement(std::uint32_t code, std::string_view octets,
                                       std::uint32_t value = 0) {
  privdata::AMHOST_Element element;
  element.code = code;
  // The kind comes from the library's table, so the code must be a valid index into it. An element
  // carries its content in the octets or in the value: 211 is given "200", while 230 is given no
  // octets and the value 16.
  element.kind = privdata::AmhostElementKinds[code];
  element.octets.assign(octets.begin(), octets.end());
  element.value = value;
  return element;
}

// A group registration: Device ID, Features 16, Name, and a fourth element.
ACL2 GroupRegistration(bool named) {
  ACL2 frame;
  frame.Application = ACL2::AMHOSTApplication;
  frame.Action = ACL2::AINFO;
  auto& amhost = frame.payload.emplace<privdata::AMHOST>();
  amhost.NounNr = 6;
  amhost.VerbNr = 1;
  amhost.MessageType = 1;
  // Only the third element differs: 163 with "Sales" when named, 162 with "300" when not. The test
  // can so tell a removal tied to the name from one tied to the position.
  for (const auto& element :
       {AmhostElement(211, "200"), AmhostElement(230, "", 16),
        named ? AmhostElement(163, "Sales") : AmhostElement(162, "300"), AmhostElement(237, "9")}) {
    *amhost.Elements.Append() = element;
  }
  return frame;
}

ACL2 Frame(std::uint32_t application, std::uint32_t action) {
  ACL2 frame;
  frame.Application = application;
  frame.Action = action;
  return frame;
}

// An escape whose private data is a list of vendor elements, not an ACL frame.
CSTAMsg ElementEscape(std::int32_t invokeId) {
  // Built as an ACL escape first to get the whole nesting of private data, whose innermost content
  // is then replaced.
  CSTAMsg unit = units::AclEscape(invokeId, ACL2{});
  auto& content = dynamic_cast<EscapeArgument*>(unit.rOSE->roiv_apdu->argument)
                      ->privateData->private1->comPrivateData->pnPrivateData;
  // A blank value drops the ACL frame before the raw octets go in; otherwise the unit would still
  // carry the frame.
  content = privdata::OfficePrivateData();
  const std::uint8_t octets[] = {0x30, 0x02, 0x01, 0x00};
  content.Init(reinterpret_cast<const char*>(octets), sizeof octets);
  return unit;
}

// For escape invokes only: the cast gives null for another argument type, and nothing on the path
// down is checked.
const privdata::OfficePrivateData& ContentOf(const CSTAMsg& unit) {
  return dynamic_cast<const EscapeArgument*>(unit.rOSE->roiv_apdu->argument)
      ->privateData->private1->comPrivateData->pnPrivateData;
}

class RequestDispatchTest : public ClientConnectionTest {};

TEST_F(RequestDispatchTest, AForwardedInvokeAndItsAnswersTravelUnderTheOtherSidesIds) {
  Peer& peer = Client();
  // One round for each kind of answer: result, error, reject. The client uses invoke id 9 every
  // time, so a leftover from an earlier round would show.
  for (int round = 0; round < 3; ++round) {
    Send(peer, pbx_node_sim::MakeMakeCall(9, "200", "300"));
    ASSERT_EQ(link.sent().size(), 1u);
    const std::int32_t nodeId = InvokeIdOf(*NodeUnit(0));
    EXPECT_GE(nodeId, 1);
    // The ids given to the node must stay within 1 to 32767, the positive range of a signed 16-bit
    // number.
    EXPECT_LE(nodeId, 32767);
    ASSERT_EQ(node.PendingRequestsForTest().size(), 1u);
    // All three are built for this round's node id, but only the one of the round is sent.
    const CSTAMsg answers[] = {pbx_node_sim::MakeMakeCallResult(nodeId, Octets{1, 2}),
                               pbx_node_sim::MakeGenericError(nodeId), Reject(nodeId)};
    FromNode(answers[round]);
    ASSERT_EQ(peer.frames.size(), 1u) << round;
    const auto answer = ClientUnit(peer, 0);
    // The kind of answer passes through unchanged; only the id is turned back from the node's to
    // the client's 9.
    EXPECT_EQ(answer->rOSE->choiceId, answers[round].rOSE->choiceId);
    EXPECT_EQ(InvokeIdOf(*answer), 9);
    EXPECT_TRUE(node.PendingRequestsForTest().empty());
    // Answered once: a repeat reaches nobody.
    FromNode(answers[round]);
    EXPECT_EQ(peer.frames.size(), 1u);
    // Both records are emptied because the next round again expects exactly one entry in each.
    peer.frames.clear();
    link.state().sent.clear();
  }
}

TEST_F(RequestDispatchTest, ARejectWithoutInvokeIdAndAClientsErrorsReachNobody) {
  Peer& peer = Client();
  Send(peer, pbx_node_sim::MakeMakeCall(9, "200", "300"));
  // Without an id the reject cannot be matched to a request, so the pending one must survive it.
  FromNode(units::UnrecognisedApduReject());
  EXPECT_TRUE(peer.frames.empty());
  EXPECT_EQ(node.PendingRequestsForTest().size(), 1u);
  link.state().sent.clear();
  // A client's error or reject is neither forwarded nor answered, although it names an id.
  Send(peer, pbx_node_sim::MakeGenericError(1));
  Send(peer, Reject(1));
  EXPECT_TRUE(link.sent().empty());
  EXPECT_TRUE(peer.frames.empty());
}

TEST_F(RequestDispatchTest, SystemStatusIsAnsweredHereAndStartDataPathRefused) {
  Peer& peer = Client();
  // The expected answer carries the client's own invoke id: 02 01 05 is the integer 5.
  Send(peer, pbx_node_sim::MakeSystemStatusInvoke(5));
  ASSERT_EQ(peer.frames.size(), 1u);
  EXPECT_EQ(ToHex(peer.Body(0)), testing::NormalHex("A2 0B 02 01 05 30 06 02 02 00 D3 05 00"));
  auto* startDataPath = new StartDataPathArgument;
  startDataPath->object = new CSTAObject;
  startDataPath->object->choiceId = CSTAObject::deviceObjectCid;
  startDataPath->object->deviceObject = csta::NewDialingNumber("200");
  Send(peer, units::Invoke(6, CSTA3V6::kStartDataPath, startDataPath));
  ASSERT_EQ(peer.frames.size(), 2u);
  // universalFailure, operation serviceNotSupported (50)
  EXPECT_TRUE(Contains(peer.Body(1), "02 01 06 02 01 01 A0 03 0A 01 32"));
  // Checked after both requests: neither the status answer nor the refusal involved the node.
  EXPECT_TRUE(link.sent().empty());
}

// Pending requests belong to a connection as well as to an id. The second client answers with the
// node id of the first one's request; were the id alone compared, the caller would lose its
// answer.
TEST_F(RequestDispatchTest, AClientsPollAnswerRemovesOnlyItsOwnPendingRequest) {
  Peer& caller = Client();
  Peer& other = Client();
  Send(caller, pbx_node_sim::MakeMakeCall(9, "200", "300"));
  const std::int32_t nodeId = InvokeIdOf(*NodeUnit(0));
  Send(other, pbx_node_sim::MakeSystemStatusResult(nodeId));
  ASSERT_EQ(node.PendingRequestsForTest().size(), 1u);
  // The entry is still usable, not merely present: the node's result finds its way to the caller.
  FromNode(pbx_node_sim::MakeMakeCallResult(nodeId, Octets{1}));
  EXPECT_EQ(caller.frames.size(), 1u);
}

// The unit is made by a function, so each case builds its own when the test runs, not while the
// suite is being listed.
struct EscapeCase {
  const char* name;
  std::function<CSTAMsg()> escape;
  bool forwarded;
};

class EscapeTableTest : public ClientConnectionTest,
                        public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTableTest, EscapesGoByTheirAclFrame) {
  Peer& peer = Client();
  Send(peer, GetParam().escape());
  EXPECT_EQ(link.sent().size(), GetParam().forwarded ? 1u : 0u);
  // A dropped escape is dropped silently: the client gets neither a result nor an error, the same
  // as it sees at this point for a forwarded one.
  EXPECT_TRUE(peer.frames.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, EscapeTableTest,
    ::testing::Values(
        EscapeCase{"MaintLoopBack", [] { return units::AclEscape(3, Maint(1)); }, true},
        EscapeCase{"MaintHeartbeat", [] { return units::AclEscape(3, Maint(2)); }, false},
        EscapeCase{"MaintUnknownType", [] { return units::AclEscape(3, Maint(9)); }, false},
        EscapeCase{"MaintWithoutPayload",
                   [] { return units::AclEscape(3, Frame(ACL2::MAINTApplication, ACL2::AINFO)); },
                   false},
        EscapeCase{"TracerStart",
                   [] {
                     // The action is set in the frame and again in the payload, which has a field
                     // of its own for it.
                     ACL2 frame = Frame(ACL2::SysTRACEApplication, ACL2::TRACER_START);
                     frame.payload.emplace<privdata::SysTRACE>().action = ACL2::TRACER_START;
                     return units::AclEscape(3, frame);
                   },
                   true},
        EscapeCase{"AmhostWithoutPayload",
                   [] { return units::AclEscape(3, Frame(ACL2::AMHOSTApplication, ACL2::AINFO)); },
                   false},
        EscapeCase{"OtherApplication", [] { return units::AclEscape(3, Frame(3, 7)); }, true},
        EscapeCase{"ElementList", [] { return ElementEscape(3); }, false}),
    korvane::testing::CaseNames());

// With a name, the codes 211, 230, 163, 237 must arrive as 211, 230, 237. With 162 in third place
// nothing is removed, and in both cases the order is kept.
TEST_F(RequestDispatchTest, AGroupRegistrationWithANameLosesItsThirdElement) {
  Peer& peer = Client();
  for (bool named : {true, false}) {
    // The second pass reads NodeUnit(0) again, so the first pass's unit has to go.
    link.state().sent.clear();
    Send(peer, units::AclEscape(4, GroupRegistration(named)));
    ASSERT_EQ(link.sent().size(), 1u);
    const auto forwarded = NodeUnit(0);
    const auto* amhost = ContentOf(*forwarded).aclFrame->PayloadAs<privdata::AMHOST>();
    // The loop below goes through this pointer, so the test stops here if the forwarded frame lost
    // its payload.
    ASSERT_NE(amhost, nullptr);
    std::vector<std::uint32_t> codes;
    for (const auto& element : amhost->Elements) codes.push_back(element.code);
    const std::vector<std::uint32_t> expected =
        named ? std::vector<std::uint32_t>{211, 230, 237}
              : std::vector<std::uint32_t>{211, 230, 162, 237};
    EXPECT_EQ(codes, expected);
  }
}

TEST_F(RequestDispatchTest, DeflectCallPrivateDataBeginningB5ReachesTheNodeEmpty) {
  Peer& peer = Client();
  auto* argument = new DeflectCallArgument;
  argument->callToBeDiverted = new ConnectionID;
  argument->callToBeDiverted->callID = new asn1::AsnOcts("\x01", 1);
  argument->newDestination = csta::NewDialingNumber("300");
  argument->extensions = new CSTACommonArguments;
  argument->extensions->privateData = new asn1::AsnList<CSTAPrivateData>;
  // Two items alike but for their first octet, so that octet alone must explain why one is emptied
  // and the other kept.
  for (const char* raw : {"\xB5\x03\x01\x02\x03", "\xE0\x03\x01\x02\x03"}) {
    CSTAPrivateData* item = units::AclPrivateData(ACL2{});
    auto& content = item->private1->comPrivateData->pnPrivateData;
    content = privdata::OfficePrivateData();
    content.Init(raw, 5);
    *argument->extensions->privateData->Append() = *item;
    // The list holds its own copy from the assignment above, so the temporary is freed here.
    delete item;
  }
  Send(peer, units::Invoke(8, CSTA3V6::kDeflectCall, argument));
  ASSERT_EQ(link.sent().size(), 1u);
  const auto forwarded = NodeUnit(0);
  const auto& items = *dynamic_cast<DeflectCallArgument*>(forwarded->rOSE->roiv_apdu->argument)
                           ->extensions->privateData;
  // The emptied item keeps its place in the list, which is why the untouched one is still found at
  // index 1.
  EXPECT_EQ(items[0]->private1->comPrivateData->pnPrivateData.Length(), 0u);
  EXPECT_EQ(ToHex(Octets(items[1]->private1->comPrivateData->pnPrivateData.RawOctets().begin(),
                         items[1]->private1->comPrivateData->pnPrivateData.RawOctets().end())),
            testing::NormalHex("E0 03 01 02 03"));
}

TEST_F(RequestDispatchTest, TheNodesCallDetailReportsReachEveryCdrClientAndAreAnswered) {
  Peer& first = Client();
  Peer& second = Client();
  // A fresh report for each call, always under invoke id 40, so the answer and the forwarded
  // copies can be checked against that number.
  auto report = [] { return units::Invoke(40, CSTA3V6::kCDRReport, new CDRReportArgument); };
  FromNode(report());
  ASSERT_EQ(link.sent().size(), 1u) << "answered without a CDR client";
  EXPECT_EQ(ToHex(link.sent()[0]), ToHex(Encode(units::CdrReportResult(40))));
  // The clients are entered in the node's list directly, without a start request; only the
  // spreading of reports is tested here.
  node.CdrClientsForTest().push_back({first.connection->ConnectionNumber()});
  node.CdrClientsForTest().push_back({second.connection->ConnectionNumber()});
  FromNode(report());
  EXPECT_EQ(first.frames.size(), 1u);
  EXPECT_EQ(second.frames.size(), 1u);
  EXPECT_EQ(InvokeIdOf(*ClientUnit(first, 0)), 40) << "under the node's own id";
  // The client's answer goes to the node unchanged.
  link.state().sent.clear();
  // The report went out under the node's id 40, so the client's result already carries the right
  // id and needs no translation.
  Send(first, units::CdrReportResult(40));
  ASSERT_EQ(link.sent().size(), 1u);
  EXPECT_EQ(ToHex(link.sent()[0]), ToHex(Encode(units::CdrReportResult(40))));
}

TEST_F(RequestDispatchTest, TheNodesDataPathRequestsGoToTheDataServiceClients) {
  Peer& first = Client();
  Peer& second = Client();
  // Builds the node's request with the application number inside an office private data element,
  // the part the dispatcher chooses its clients by.
  auto start = [](std::int32_t application) {
    auto* argument = new StartDataPathArgument;
    argument->object = new CSTAObject;
    argument->object->choiceId = CSTAObject::deviceObjectCid;
    argument->object->deviceObject = csta::NewDialingNumber("200");
    argument->extensions = new CSTACommonArguments;
    argument->extensions->privateData = new asn1::AsnList<CSTAPrivateData>;
    CSTAPrivateData* item = units::AclPrivateData(ACL2{});
    auto& content = item->private1->comPrivateData->pnPrivateData;
    // Clears the ACL frame that AclPrivateData put in before the element list is chosen.
    content = privdata::OfficePrivateData();
    content.choiceId = privdata::OfficePrivateData::PrivateDataListCid;
    auto& element = *content.officePrivateDataElementList.emplace().Append();
    element.choiceId = privdata::OfficePrivateDataElement::PrivTDSCid;
    element.object = privdata::PrivTDS{0, 0, application};
    *argument->extensions->privateData->Append() = *item;
    delete item;
    return units::Invoke(50, CSTA3V6::kStartDataPath, argument);
  };
  FromNode(start(7));
  EXPECT_TRUE(first.frames.empty()) << "no data-service client";
  auto& clients = node.DataServiceClientsForTest();
  clients.push_back(CTDSClients{first.connection->ConnectionNumber(), {}, {}});
  // This client already has application 9 and the other has none, so a start for 9 has one owner
  // and a start for 7 has none.
  clients.push_back(CTDSClients{second.connection->ConnectionNumber(), {}, {{9}}});
  FromNode(start(9));
  EXPECT_TRUE(first.frames.empty());
  EXPECT_EQ(second.frames.size(), 1u) << "the client of application 9";
  FromNode(start(7));
  EXPECT_EQ(first.frames.size(), 1u) << "a new application goes to every client";
  // Two in all: the start for 9, which went to this client alone, and the start for 7, which went
  // to both.
  EXPECT_EQ(second.frames.size(), 2u);
  EXPECT_EQ(clients.front().identities.size(), 1u);
  EXPECT_EQ(clients.back().dataPaths.size(), 2u);

  // stopDataPath: the first path with that cross reference, per client.
  clients.front().dataPaths.front().ioCrossRefId = {0x0A};
  // Only the first client's path was given the cross reference 0x0A. The first client therefore
  // goes from one frame to two and loses its path, while the second stays at two.
  auto* stop = new StopDataPathArgument;
  stop->ioCrossRefID = new IOCrossRefID;
  stop->ioCrossRefID->choiceId = IOCrossRefID::switchProvidedCid;
  stop->ioCrossRefID->switchProvided = new asn1::AsnOcts("\x0A", 1);
  FromNode(units::Invoke(51, CSTA3V6::kStopDataPath, stop));
  EXPECT_EQ(first.frames.size(), 2u);
  EXPECT_EQ(second.frames.size(), 2u);
  EXPECT_TRUE(clients.front().dataPaths.empty());
}

// Registration hangs on the action in the node's result: STARTACK enters the client, STARTNACK and
// START do not. The client gets the result in each case.
TEST_F(RequestDispatchTest, DataServiceResultsRegisterOrRefuseTheirClient) {
  const struct {
    std::uint32_t action;
    std::size_t clients;
  } cases[] = {{ACL2::STARTACK, 1}, {ACL2::STARTNACK, 0}, {ACL2::START, 0}};
  for (const auto& c : cases) {
    Peer& peer = Client();
    // Emptied for each case, so the count afterwards comes from this case's result and not from
    // the STARTACK before it.
    node.DataServiceClientsForTest().clear();
    Send(peer, pbx_node_sim::MakeMakeCall(12, "200", "300"));  // a pending request to answer
    const std::int32_t nodeId = InvokeIdOf(*NodeUnit(0));
    // The result answers a make-call here: it is routed by invoke id and judged by its own
    // content, so the kind of request that is pending does not matter.
    FromNode(units::AclEscapeResult(nodeId, Frame(ACL2::TDS, c.action)));
    ASSERT_EQ(peer.frames.size(), 1u) << c.action;
    const auto answer = ClientUnit(peer, 0);
    EXPECT_EQ(InvokeIdOf(*answer), 12);
    EXPECT_EQ(node.DataServiceClientsForTest().size(), c.clients) << c.action;
    // Comparing with the same result built under id 12 shows that nothing but the invoke id
    // changed on the way.
    EXPECT_EQ(ToHex(peer.Body(0)),
              ToHex(Encode(units::AclEscapeResult(12, Frame(ACL2::TDS, c.action)))));
  }
}

TEST_F(RequestDispatchTest, CallDetailResultsKeepTheCrossReferenceAndEndTheCdrClients) {
  Peer& peer = Client();
  node.CdrClientsForTest().push_back({peer.connection->ConnectionNumber()});
  Send(peer, pbx_node_sim::MakeMakeCall(12, "200", "300"));
  auto* started = new StartCDRTransmissionResult;
  // The two octets must be kept as they are by the node, and the check below reads them back as 5,
  // 6.
  started->cdrRrossRefID.Init("\x05\x06", 2);
  FromNode(units::Result(InvokeIdOf(*NodeUnit(0)), CSTA3V6::kStartCDRTransmission, started));
  EXPECT_EQ(node.NodeCdrCrossRefForTest(), (Octets{5, 6}));
  Send(peer, pbx_node_sim::MakeMakeCall(13, "200", "300"));
  auto* stopped = new StopCDRTransmissionResult;
  stopped->choiceId = StopCDRTransmissionResult::noDataCid;
  stopped->noData = new asn1::AsnNull;
  // The sent units are not cleared in between, so the second request is at index 1. Its id is
  // needed, as the first one was used up by the start result.
  FromNode(units::Result(InvokeIdOf(*NodeUnit(1)), CSTA3V6::kStopCDRTransmission, stopped));
  // Both results also reach the client that asked; the node acts on them in addition to passing
  // them on.
  EXPECT_EQ(peer.frames.size(), 2u);
  EXPECT_TRUE(node.CdrClientsForTest().empty());
}

}  // namespace
}  // namespace korvane::dispatcher
