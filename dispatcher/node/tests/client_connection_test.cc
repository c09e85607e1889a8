// Client connections of a node object: association, release, the poll, the life of the
// link and of the connections.
#include "client_fixture.h"
#include "korvane/gen/operations.h"

namespace korvane::dispatcher {
namespace {

// Follows clients from the wait for the node to the poll and its time-out. Four join at different
// stages: two before the link is up, one after the association, one after the link is established.
// All must end with the same two frames, the response and then the poll.
TEST_F(ClientConnectionTest, WaitingClientsGetTheirResponseWithTheNodesThenOnePollEach) {
  Peer& early = Connect();
  EXPECT_EQ(CountCalls("ReqTcpConnection(7001,127.0.0.1)"), 1) << "an attempt at once";
  EXPECT_EQ(node.RetriesLeftForTest(), 3);
  EXPECT_TRUE(node.IsReestablishingForTest());
  Peer& second = Connect();
  LogIn(early);
  LogIn(second);
  EXPECT_TRUE(early.frames.empty());
  // The three values are the conditions TryAare combines: the login is there and the connection is
  // ready, so only the node's association is missing.
  EXPECT_TRUE(
      Traced(" Not Ready to send AARE, Node connected 0, AAREhastobesent 1, ReadyToAnswer 1"));

  // The node's association request carries the CSTA login; no trace shows its password.
  ASSERT_TRUE(link.Connect());
  ASSERT_EQ(link.sent().size(), 1u);
  EXPECT_TRUE(Contains(link.sent()[0], OctetString(config.sCSTAUser)));
  EXPECT_TRUE(Contains(link.sent()[0], OctetString(config.sCSTAPassword)));
  // Shows that the association request was traced at all; without it the two checks for absent
  // passwords would also pass on an empty trace.
  EXPECT_TRUE(Traced(" S_to_N: 60 "));
  EXPECT_FALSE(Traced(TraceHex(config.sCSTAPassword)));
  EXPECT_FALSE(Traced(TraceHex(tsp.sPassword)));

  FromNode(pbx_node_sim::MakeAare(true, "PBXSIM", "node version"));
  EXPECT_TRUE(node.IsAssociationUp());
  // The association ends the series of attempts, so the three retries left after the first attempt
  // drop to 0.
  EXPECT_EQ(node.RetriesLeftForTest(), 0);
  for (Peer* peer : {&early, &second}) {
    ASSERT_EQ(peer->frames.size(), 1u);
    EXPECT_TRUE(Contains(peer->Body(0), kAcceptedResult));
    EXPECT_TRUE(Contains(peer->Body(0), OctetString("PBXSIM"))) << "the node's aps-stamp";
    EXPECT_TRUE(Contains(peer->Body(0), OctetString("per QVR-Service")));
  }
  Peer& late = Connect();
  LogIn(late);
  // One frame and not two: the association is enough for the response, but the poll waits until
  // the node is established.
  ASSERT_EQ(late.frames.size(), 1u) << "answered at once";

  // The node's systemStatus makes the link established: one poll each, once in a life.
  FromNode(pbx_node_sim::MakeSystemStatusInvoke(1));
  EXPECT_TRUE(node.IsEstablished());
  // A second systemStatus from the node must not bring a second poll; pollSent_ holds it back, and
  // the frame counts below stay at 2.
  FromNode(pbx_node_sim::MakeSystemStatusInvoke(2));
  // Joins when the link is already established, so SendAare sends the poll directly after the
  // response.
  Peer& established = Connect();
  LogIn(established);
  for (Peer* peer : {&early, &second, &late, &established}) {
    ASSERT_EQ(peer->frames.size(), 2u);
    EXPECT_TRUE(IsInvoke(peer->Body(1), CSTA3V6::kSystemStatus));
  }
  // Both systemStatus invokes answered, and the queue status asked for once.
  std::vector<std::string> toNode;
  // Whole units are compared as hex text, so each count stands for one exact message: a result for
  // invoke 1 and a result for invoke 2, once each.
  for (const Octets& sent : link.sent()) toNode.push_back(ToHex(sent));
  EXPECT_EQ(std::count(toNode.begin(), toNode.end(),
                       ToHex(Encode(pbx_node_sim::MakeSystemStatusResult(1)))),
            1);
  EXPECT_EQ(std::count(toNode.begin(), toNode.end(),
                       ToHex(Encode(pbx_node_sim::MakeSystemStatusResult(2)))),
            1);
  EXPECT_EQ(std::count_if(link.sent().begin(), link.sent().end(),
                          [](const Octets& sent) { return IsInvoke(sent, 51); }),
            1);

  // The poll's answer is the client's life sign; the others are reported once each.
  auto poll = pbx_node_sim::DecodeUnit(early.Body(1));
  Send(early, pbx_node_sim::MakeSystemStatusResult(poll->rOSE->roiv_apdu->invokeID));
  // Twelve ticks have to outlast the poll's countdown, and ticks after its end must not report
  // again. Of the four clients one has answered, which leaves three warnings.
  for (int tick = 0; tick < 12; ++tick) node.OnTimer(0);
  const std::vector<std::string> missing = Texts(kEventFailure);
  ASSERT_EQ(missing.size(), 3u);
  for (const std::string& text : missing) {
    EXPECT_EQ(text, "Client: 127.0.0.1 Result on SystemStatus missing");
  }
  // A missing answer costs a client nothing but the warning: it is still listed and gets neither
  // an abort nor another poll.
  for (Peer* peer : {&early, &second, &late, &established}) {
    EXPECT_TRUE(Listed(*peer));
    EXPECT_EQ(peer->frames.size(), 2u);
  }
}

TEST_F(ClientConnectionTest, AnAcceptedNodeResponseWithoutApsStampAnswersButBringsNoAssociation) {
  Peer& waiting = Connect();
  LogIn(waiting);
  ASSERT_TRUE(link.Connect());
  CSTAMsg aare = pbx_node_sim::MakeAare(true, "PBXSIM", "node version");
  // Takes the node's aps-stamp out of an otherwise accepting response. The pointer is nulled
  // because encoding the message in FromNode would otherwise read freed memory.
  delete aare.aCSE->aare->responding_authentication_value;
  aare.aCSE->aare->responding_authentication_value = nullptr;
  FromNode(aare);
  ASSERT_EQ(waiting.frames.size(), 1u);
  EXPECT_TRUE(Contains(waiting.Body(0), kAcceptedResult));
  // Without a stamp from the node the client is still answered, with "default" in its place, while
  // the node object does not count itself as associated.
  EXPECT_TRUE(Contains(waiting.Body(0), OctetString("default")));
  EXPECT_FALSE(node.IsAssociationUp());
  EXPECT_EQ(node.RetriesLeftForTest(), 3) << "the series is not reset";
}

// A refusing response is no association: the clients wait on, the link is closed and the
// series goes on; once it has run out, the waiting clients are aborted.
TEST_F(ClientConnectionTest, ARefusingNodeResponseClosesTheLinkAndTheSeriesGoesOn) {
  Peer& waiting = Connect();
  LogIn(waiting);
  // Each round is one attempt: connect, refusal, close. Rounds 1 to 3 leave the client listed and
  // go on to the next attempt; the refusal in round 4 drops it, which is the only regular way out
  // of the loop.
  for (int attempt = 1;; ++attempt) {
    ASSERT_EQ(CountCalls("ReqTcpConnection"), attempt);
    ASSERT_TRUE(link.Connect());
    FromNode(pbx_node_sim::MakeAare(false, "", ""));
    EXPECT_EQ(CountCalls("CloseConnection"), attempt);
    EXPECT_FALSE(node.IsAssociationUp());
    if (!Listed(waiting)) break;
    EXPECT_TRUE(waiting.frames.empty()) << "no response while the node refuses";
    // Keeps the loop finite if the client were never dropped.
    ASSERT_LE(attempt, 4);
    // Ticks until the countdown starts the next attempt.
    for (int tick = 0; tick < 3 && CountCalls("ReqTcpConnection") == attempt; ++tick) {
      // Ticking stops as soon as the next request is out, so the check at the head of the loop
      // finds exactly one request more than in the round before.
      node.OnTimer(0);
    }
  }
  EXPECT_EQ(CountCalls("ReqTcpConnection"), 4) << "the first attempt and three more";
  const std::vector<std::string> failures = Texts(kEventLinkEstablishFailed);
  // Each of the four refusals writes its own failure event, whereas the interruption of the link
  // is reported once, at the end of the series.
  EXPECT_EQ(std::count(failures.begin(), failures.end(),
                       "Node 7 Alpha FAILED: Association refused by node, result 2"),
            4);
  EXPECT_TRUE(Traced("Success: closed socket"));
  // The abort is the only frame the client ever got; no association response came before it.
  ASSERT_EQ(waiting.frames.size(), 1u);
  EXPECT_EQ(ToHex(waiting.frames[0]), kAbortFrame);
  EXPECT_EQ(Texts(kEventLinkInterrupted).size(), 1u);
}

// One way to spoil a request that would otherwise match the configured login. The function changes
// the message in place before it is encoded, so each case differs from a good login in a single
// point.
struct RefusalCase {
  const char* name;
  void (*spoil)(AARQ_apdu& aarq);  // makes the login wrong or takes a part of it away
};

// The only case with a complete structure: the login can be read and merely does not match. The
// other four stop the reader at some step of this same pointer path.
void WrongPassword(AARQ_apdu& aarq) {
  aarq.calling_authentication_value->external->encoding->single_ASN1_type->sender_authentication
      ->authentication_password.Init("wrong");
}
void NoAuthenticationValue(AARQ_apdu& aarq) {
  delete aarq.calling_authentication_value;
  aarq.calling_authentication_value = nullptr;
}
// The authentication value is present but takes the charstring alternative, so there is no
// external part to follow. choiceId and the member it names have to be set together, as the
// encoder goes by choiceId.
void CharstringValue(AARQ_apdu& aarq) {
  delete aarq.calling_authentication_value;
  aarq.calling_authentication_value = new Authentication_value;
  aarq.calling_authentication_value->choiceId = Authentication_value::charstringCid;
  aarq.calling_authentication_value->charstring = new asn1::AsnOcts("");
}
// Goes one level deeper: the external part stays, but its encoding is octet_aligned, so the
// single_ASN1_type that holds a login is not there.
void OctetAlignedEncoding(AARQ_apdu& aarq) {
  EncodingPassword* encoding = aarq.calling_authentication_value->external->encoding;
  delete encoding->single_ASN1_type;
  encoding->choiceId = EncodingPassword::octet_alignedCid;
  encoding->octet_aligned = new asn1::AsnOcts("");
}
// The deepest gap: every level down to the authentication is in place and only the sender's user
// and password are absent.
void NoSenderAuthentication(AARQ_apdu& aarq) {
  External_authentication* authentication =
      aarq.calling_authentication_value->external->encoding->single_ASN1_type;
  delete authentication->sender_authentication;
  authentication->sender_authentication = nullptr;
}

class RefusedLoginTest : public ClientConnectionTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

// An empty application login is configured: an association request that lacks the login
// must not be read as that one.
TEST_P(RefusedLoginTest, GetsTheRejectingResponseAndIsClosed) {
  config.WriteRegistryString("TSPLoginUser", "");
  config.WriteRegistryString("TSPLoginPassword", "");
  // The new registry values take effect only with this load, so it has to come before the request
  // is checked.
  config.Load();
  // The node is fully established, so the missing association cannot be the reason for the
  // refusal, and a client wrongly accepted would show a second frame, the poll.
  Peer& peer = Associated(/*established=*/true);
  CSTAMsg aarq = pbx_node_sim::MakeAarq("", "");
  GetParam().spoil(*aarq.aCSE->aarq);
  Send(peer, aarq);

  // The refused client still gets its response: the frame goes out before the connection is closed
  // and leaves the list.
  ASSERT_EQ(peer.frames.size(), 1u);
  EXPECT_TRUE(Contains(peer.Body(0), kRefusedResult));
  EXPECT_TRUE(Contains(peer.Body(0), kAuthenticationFailure));
  EXPECT_TRUE(Traced(" STATUS: Client disconnect [1]: cause = (10061)"));
  EXPECT_FALSE(Listed(peer));
  EXPECT_EQ(Texts(kEventLoginRefused),
            std::vector<std::string>{"Login with wrong Login/Passwort from IP 127.0.0.1 detected"});
  // This was the node's only client, so its going also writes the event for the last one leaving.
  EXPECT_EQ(Texts(kEventAllClientsDisconnected), std::vector<std::string>{"Node: 7 Alpha: "});
}

INSTANTIATE_TEST_SUITE_P(
    Logins, RefusedLoginTest,
    ::testing::Values(RefusalCase{"WrongPassword", WrongPassword},
                      RefusalCase{"NoAuthenticationValue", NoAuthenticationValue},
                      RefusalCase{"CharstringValue", CharstringValue},
                      RefusalCase{"OctetAlignedEncoding", OctetAlignedEncoding},
                      RefusalCase{"NoSenderAuthentication", NoSenderAuthentication}),
    korvane::testing::CaseNames());

// The link is associated but not established, so no poll comes between the two frames: frame 0
// answers the login and frame 1 the release. Only then is the connection closed, with cause 0.
TEST_F(ClientConnectionTest, AReleaseIsAnsweredBeforeTheClose) {
  Peer& peer = Associated(/*established=*/false);
  LogIn(peer);
  Send(peer, pbx_node_sim::MakeRlrq());
  ASSERT_EQ(peer.frames.size(), 2u);
  EXPECT_EQ(ToHex(peer.frames[1]), "26 80 05 63 03 80 01 00");
  EXPECT_TRUE(Traced(" STATUS: Client disconnect [1]: cause = (0)"));
  EXPECT_FALSE(Listed(peer));
}

// An input the decoder cannot read, together with the address it comes from, since the same octets
// are treated differently by peer.
struct UndecodableCase {
  const char* name;
  const char* peer;
  const char* frame;
  bool reloads;
};

class UndecodableInputTest : public ClientConnectionTest,
                             public ::testing::WithParamInterface<UndecodableCase> {};

TEST_P(UndecodableInputTest, IsRejectedUnlessItIsTheAppletsReload) {
  const UndecodableCase& c = GetParam();
  Peer& peer = Connect(c.peer);
  // Loads are counted before and after the frame because the trace may already hold some from the
  // setup; only the difference belongs to this input.
  const std::size_t loadsBefore = [&] {
    std::size_t loads = 0;
    for (const std::string& line : trace.Lines()) loads += line.find("< Load") != std::string::npos;
    return loads;
  }();
  // Switched off after the connection was made, which therefore still has its own switch on. A
  // reload copies the node's flag to the connection, and the silent TraceLine below shows that it
  // did.
  node.SetTraceFlag(false);
  Receive(peer, Hex(c.frame));
  std::size_t loads = 0;
  for (const std::string& line : trace.Lines()) loads += line.find("< Load") != std::string::npos;
  EXPECT_EQ(loads > loadsBefore, c.reloads);
  if (c.reloads) {
    EXPECT_TRUE(peer.frames.empty());
    peer.connection->TraceLine("after the reload");
    EXPECT_FALSE(Traced("after the reload")) << "the connection took the node's trace flag";
  } else {
    ASSERT_EQ(peer.frames.size(), 1u);
    EXPECT_EQ(ToHex(peer.frames[0]), "26 80 07 A4 05 05 00 80 01 00");
  }
  // Neither outcome closes the connection: a rejected unit costs the client only the reject.
  EXPECT_TRUE(Listed(peer));
}

// The first three cases send the same octets, so only the address decides: two loopback addresses
// reload and a remote one is rejected. The garbage case shows that a loopback address alone is not
// enough.
INSTANTIATE_TEST_SUITE_P(
    Inputs, UndecodableInputTest,
    ::testing::Values(UndecodableCase{"ReloadFromTheLoopback", "127.0.0.1", "26 80 01 41", true},
                      UndecodableCase{"ReloadFromAnotherLoopbackAddress", "127.0.0.2",
                                      "26 80 01 41", true},
                      UndecodableCase{"ReloadFromARemotePeer", "10.1.2.3", "26 80 01 41", false},
                      UndecodableCase{"Garbage", "127.0.0.1", "26 80 03 01 02 03", false},
                      UndecodableCase{"AssociationRequestCutShort", "127.0.0.1",
                                      "26 80 06 60 20 A1 07 06 05", false}),
    korvane::testing::CaseNames());

TEST_F(ClientConnectionTest, TracesNeverShowALoginPassword) {
  Peer& peer = Associated(/*established=*/false);
  LogIn(peer);
  // A request cut inside its password: the rest of it is masked whole.
  Octets cut = Encode(pbx_node_sim::MakeAarq(tsp.sUser, tsp.sPassword));
  // Drops the last 20 octets, so the password's announced length runs past the end of the data and
  // the masking cannot rely on finding the whole value.
  cut.resize(cut.size() - 20);
  Receive(peer, Frame(cut));
  EXPECT_TRUE(Traced(" R_From_C[1]: 60 "));
  EXPECT_FALSE(Traced(TraceHex(tsp.sPassword)));
  // Looks for the first three characters only: a cut password would never match in full, so the
  // check above could miss a leaked beginning.
  EXPECT_FALSE(Traced(TraceHex(tsp.sPassword.substr(0, 3))));
}

// The node is established, so the missing login is the only thing that stops these units. Both an
// invoke and a result are dropped without a reject, nothing is passed to the node, and the
// connection stays open.
TEST_F(ClientConnectionTest, RemoteOperationsBeforeALoginReachNobody) {
  Peer& peer = Associated(/*established=*/true);
  const std::size_t sentBefore = link.sent().size();
  Send(peer, pbx_node_sim::MakeSystemStatusInvoke(5));
  Send(peer, pbx_node_sim::MakeSystemStatusResult(5));
  EXPECT_TRUE(peer.frames.empty());
  EXPECT_EQ(link.sent().size(), sentBefore);
  EXPECT_TRUE(Listed(peer));
}

// Both abort values are tried. The two frames are the response and the poll from the login, so the
// abort was not passed on to the client either.
TEST_F(ClientConnectionTest, ANodeAbortChangesNothing) {
  Peer& peer = Associated(/*established=*/true);
  LogIn(peer);
  FromNode(pbx_node_sim::MakeAbort(0));
  FromNode(pbx_node_sim::MakeAbort(1));
  EXPECT_TRUE(node.IsAssociationUp());
  EXPECT_TRUE(node.IsEstablished());
  EXPECT_TRUE(Listed(peer));
  EXPECT_EQ(peer.frames.size(), 2u);
  EXPECT_TRUE(Texts(kEventLinkInterrupted).empty());
}

TEST_F(ClientConnectionTest, ANodeReleaseIsAnsweredWithAnEmptyResponse) {
  // Only the link matters here; the client is needed because its connecting is what opens the
  // link.
  Associated(/*established=*/true);
  FromNode(pbx_node_sim::MakeRlrq());
  EXPECT_EQ(ToHex(link.sent().back()), "63 00");
}

TEST_F(ClientConnectionTest, AFailedAttemptDuringASeriesLeavesTheClientsConnected) {
  // Set before the client connects, since the connect notification itself makes the attempt.
  link.FailRequests(10061);
  Peer& peer = Connect();
  EXPECT_EQ(Texts(kEventLinkEstablishFailed),
            std::vector<std::string>{"Node 7 Alpha FAILED: Create IP-CSTA link to node, "
                                     "Errorcode: 10061"});
  EXPECT_EQ(link.calls().back(), "put_EventSink(null)") << "the object is released";
  // With retries left, the lost link is only traced and the clients wait on. Compare the loss of
  // an established link, which aborts them.
  EXPECT_TRUE(
      Traced("Node: 7 Alpha:  STATUS: Node CSTA link disconnected, but trying to "
             "Re-Establish link"));
  EXPECT_TRUE(Listed(peer));
  EXPECT_TRUE(peer.frames.empty());
}

// An established link that breaks has no series of attempts behind it, so the clients are not kept
// waiting: each gets an abort as its last frame and is dropped.
TEST_F(ClientConnectionTest, ALostLinkAbortsAndDropsEveryClient) {
  Peer& first = Associated(/*established=*/true);
  Peer& second = Connect();
  LogIn(first);
  LogIn(second);
  ASSERT_TRUE(link.Disconnect(10054));
  loop.Poll();
  for (Peer* peer : {&first, &second}) {
    ASSERT_FALSE(peer->frames.empty());
    EXPECT_EQ(ToHex(peer->frames.back()), kAbortFrame);
    EXPECT_FALSE(Listed(*peer));
  }
  EXPECT_EQ(node.ClientCountForTest(), 0u);
  EXPECT_EQ(Texts(kEventLinkInterrupted),
            std::vector<std::string>{"Node: 7 Alpha:  STATUS: Node CSTA link disconnected"});
  // The node dropped the clients itself, so the event for the last client leaving, which a refused
  // login does write, must not appear.
  EXPECT_TRUE(Texts(kEventAllClientsDisconnected).empty());
  EXPECT_FALSE(node.IsAssociationUp());
  EXPECT_FALSE(node.IsEstablished());
}

// Connections that end inside their own notifications, or inside the node's walks over
// them, are destroyed only later, by the loop.
TEST_F(ClientConnectionTest, ConnectionsEndInsideTheirOwnNotificationsAndTheNodesWalks) {
  // The fourth connect of a failing series is its last attempt: its failure drops every
  // client from inside that client's connect notification.
  link.FailRequests(10061);
  // The first failed attempt leaves three retries and each further connect uses one, so the fourth
  // finds the series at its end. Its own connect notification is then still on the stack.
  for (int i = 0; i < 4; ++i) Connect();
  EXPECT_EQ(node.ClientCountForTest(), 0u);
  for (const Peer& peer : peers) {
    // The recorded frames belong to the test's peers and can be read after the connections have
    // gone. Nobody logged in, so the abort is the only frame.
    ASSERT_EQ(peer.frames.size(), 1u);
    EXPECT_EQ(ToHex(peer.frames[0]), kAbortFrame);
  }
  EXPECT_TRUE(Traced(" STATUS: Client disconnect [4]: cause = (0)"));

  // A connection whose connect notification has not run cannot take its abort: it closes
  // inside the walk over the clients.
  link.FailRequests(platform::S_OK);
  Peer& associated = Associated(/*established=*/true);
  // Numbers go on from the four connections above: the associated client is 5 and this one is 6,
  // the number expected in the event and the trace below.
  Peer& unconnected = Connect("127.0.0.1", /*runConnect=*/false);
  ASSERT_TRUE(link.Disconnect(10054));
  loop.Poll();
  EXPECT_EQ(ToHex(associated.frames.back()), kAbortFrame);
  EXPECT_TRUE(unconnected.frames.empty());
  // This is the text SendEncoded writes when a frame is not taken, so the failed abort went down
  // the ordinary sending path and its close.
  EXPECT_EQ(Texts(kEventSendToClientFailed),
            std::vector<std::string>{"STATUS: Client, cannot send to client [6] , Close() Socket"});
  EXPECT_TRUE(Traced(" STATUS: Client disconnect [6]: cause = (10065)"));
  EXPECT_EQ(node.ClientCountForTest(), 0u);
}

TEST_F(ClientConnectionTest, NumbersWrapAtTheirLimits) {
  std::vector<std::int32_t> invokeIds;
  std::vector<std::int32_t> crossRefs;
  // 32769 calls are just enough for both counters: the invoke ID is back at 1 on call 32768, the
  // cross reference on call 32769.
  for (int i = 0; i < 32769; ++i) {
    invokeIds.push_back(node.GetNextInvokeId());
    crossRefs.push_back(node.GetNextMonitorCrossRef());
  }
  EXPECT_EQ(invokeIds.front(), 1);
  EXPECT_EQ(invokeIds[32766], 32767);
  EXPECT_EQ(invokeIds[32767], 1);
  // Cross references start at 0 but wrap to 1, so 0 is given out once only. Invoke IDs start at 1
  // and skip 0 when they wrap.
  EXPECT_EQ(crossRefs.front(), 0);
  EXPECT_EQ(crossRefs[32767], 32767);
  EXPECT_EQ(crossRefs[32768], 1);

  std::vector<std::int32_t> heartbeatIds;
  for (int i = 0; i < 257; ++i) heartbeatIds.push_back(node.GetNextHeartbeatId());
  EXPECT_EQ(heartbeatIds.front(), 1);
  EXPECT_EQ(heartbeatIds[254], 255);
  // Unlike the other two, the heartbeat ID does pass through 0 on each round: 255, 0, 1.
  EXPECT_EQ(heartbeatIds[255], 0);
  EXPECT_EQ(heartbeatIds[256], 1);

  node.SetNextConnectionIndexForTest(CProtoService::kMaxConnectionIndex);
  EXPECT_EQ(Connect().connection->ConnectionNumber(), 0x7FFFFFFF);
  // After the highest positive 32-bit number the count restarts at 1, so a connection number never
  // becomes zero or negative.
  EXPECT_EQ(Connect().connection->ConnectionNumber(), 1);
}

// The limit itself is allowed: 5 is taken without a trace, while 3 and the negative value become
// 5000. Every result is a whole number of seconds in milliseconds, which the countdown in
// ClientTick depends on.
TEST_F(ClientConnectionTest, AnInvokeTimeoutBelowFiveSecondsIsRaised) {
  const struct {
    std::int32_t seconds;
    std::int32_t milliseconds;
    bool traced;
  } cases[] = {{3, 5000, true}, {-1, 5000, true}, {5, 5000, false}, {120, 120000, false}};
  for (const auto& c : cases) {
    // A fresh capture for each case, so a line from an earlier case cannot count for this one.
    platform::TraceCaptureForTest lines;
    node.SetInvokeTimeout(c.seconds);
    EXPECT_EQ(node.InvokeTimeoutMs(), c.milliseconds) << c.seconds;
    const bool traced =
        !lines.Lines().empty() &&
        lines.Lines().back() == "QVR.Node: 7 Alpha: : ERROR: CSTA-Timeout < 5 sec\n";
    EXPECT_EQ(traced, c.traced) << c.seconds;
  }
}

// The complete list of calls expected at the link object for one link type and one outcome of its
// request. The outcome also selects which of the two event kinds must carry the text.
struct CallOrderCase {
  const char* name;
  std::int32_t linkType;
  platform::HRESULT request;
  std::vector<std::string> calls;
  const char* event;
};

class LinkCallOrderTest : public ClientConnectionTest,
                          public ::testing::WithParamInterface<CallOrderCase> {};

TEST_P(LinkCallOrderTest, EachLinkTypeSetsItsPropertiesBeforeItsRequest) {
  const CallOrderCase& c = GetParam();
  // Every property is set whatever the type, so the expected lists also show which ones a type
  // leaves out: the TCP link, for instance, gets no CAPI name and no acknowledge timeout.
  node.SetLinkType(c.linkType);
  node.SetTransmissionInterval(20);
  node.SetCapiDllName("CAPI2032.DLL");
  node.SetCapiController(1);
  node.SetCalledNumber("4711");
  node.SetSerialPort(3);
  node.SetBaudrate(9600);
  node.SetV24AckTimeout(-1);
  link.FailRequests(c.request);
  EXPECT_EQ(node.OpenNodeLink(), c.request == platform::S_OK);
  // Comparing the whole vector checks order and completeness together: a missing, extra or swapped
  // call fails.
  EXPECT_EQ(link.calls(), c.calls);
  // Asserted first because back() on an empty vector is undefined.
  ASSERT_FALSE(
      Texts(c.request == platform::S_OK ? kEventLinkEstablishing : kEventLinkEstablishFailed)
          .empty());
  EXPECT_EQ(Texts(c.request == platform::S_OK ? kEventLinkEstablishing : kEventLinkEstablishFailed)
                .back(),
            c.event);
}

// The event sink comes first and the request last, so the link has its listener and all its
// settings before it starts to connect.
const std::vector<std::string> kS0Calls = {"put_EventSink(set)",
                                           "put_CapiDllName(CAPI2032.DLL)",
                                           "put_TransmissionInterval(20)",
                                           "put_OutputQueueSize(-1)",
                                           "put_CstaPhase(3)",
                                           "ReqS0Connection(1,4711)"};
// Serial port 3 becomes the name COM3, and the timeout of -1 reaches the link as 4294967295, the
// same 32 bits read as unsigned.
const std::vector<std::string> kV24Calls = {"put_EventSink(set)",
                                            "put_TransmissionInterval(20)",
                                            "put_V24AckTimeout(4294967295)",
                                            "put_OutputQueueSize(-1)",
                                            "put_CstaPhase(3)",
                                            "ReqV24Connection(COM3,9600)"};
const std::vector<std::string> kTcpCalls = {"put_EventSink(set)", "put_TransmissionInterval(20)",
                                            "put_OutputQueueSize(-1)", "put_CstaPhase(3)",
                                            "ReqTcpConnection(7001,127.0.0.1)"};

// Takes the list by value, so the shared constants stay as they are. A failed request must add
// exactly one call, the one that detaches the sink.
std::vector<std::string> Released(std::vector<std::string> calls) {
  calls.push_back("put_EventSink(null)");
  return calls;
}

// S0 and V24 run with both outcomes; a failing TCP request, whose event also names an error code,
// is covered by the test of a failed attempt during a series.
INSTANTIATE_TEST_SUITE_P(
    LinkTypes, LinkCallOrderTest,
    ::testing::Values(
        CallOrderCase{"S0", 0, platform::S_OK, kS0Calls,
                      "Node 7 Alpha SUCCESS: Create S0-CSTA link to node started every 0 seconds"},
        CallOrderCase{"S0Fails", 0, platform::E_FAIL, Released(kS0Calls),
                      "Node 7 Alpha FAILED: Create S0-CSTA link to node"},
        CallOrderCase{"V24", 3, platform::S_OK, kV24Calls,
                      "Node 7 Alpha SUCCESS: Create RS232-CSTA link to node started every 0 "
                      "seconds"},
        CallOrderCase{"V24Fails", 3, platform::E_FAIL, Released(kV24Calls),
                      "Node 7 Alpha FAILED: Create V24-CSTA link to node"},
        CallOrderCase{"Tcp", 9, platform::S_OK, kTcpCalls,
                      "Node 7 Alpha SUCCESS: Create IP-CSTA link to node started every 0 seconds"}),
    korvane::testing::CaseNames());

}  // namespace
}  // namespace korvane::dispatcher
