// The connectors' handling of link events.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvane/platform/bstr.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/request_ids.h"
#include "link_seams_recorder.h"
#include "provider_link_fixture.h"

namespace korvane::provider {
namespace {

using ConnectorTest = ProviderLinkTest;

// Two successful queries add two references and the refused one adds none, so the second Release
// brings the count back to 0. The connector is an element of an array in the link-layer state, so
// reaching 0 must not delete it.
TEST_F(ConnectorTest, AnswersItsTwoInterfacesAndOnlyCounts) {
  CCB3_ASN1Connector& connector = LinkLayer().ASN1Connector[0];
  void* object = nullptr;
  ASSERT_EQ(connector.QueryInterface(link::IID_IAsn1ConnectionEvent, &object), platform::S_OK);
  // The cast gives the address of the interface's own base part, which is what a void* out-pointer
  // must carry; the address of the whole object could differ from it.
  EXPECT_EQ(object, static_cast<link::IAsn1ConnectionEvent*>(&connector));
  ASSERT_EQ(connector.QueryInterface(platform::IID_IUnknown, &object), platform::S_OK);
  EXPECT_EQ(connector.QueryInterface(link::IID_IAsn1Connection, &object), platform::E_NOINTERFACE);
  // The pointer still held the IUnknown answer, so null here shows that a refused query clears it.
  EXPECT_EQ(object, nullptr);
  connector.Release();
  EXPECT_EQ(connector.Release(), 0u);  // and lives on
}

TEST_F(ConnectorTest, AFailedSendIsEvent1014AndLeavesTheInvokePending) {
  fill_invokeIDtable(7, 10, 55, 0, 0);
  LinkLayer().ASN1Connector[2].Send(platform::E_FAIL, 7);
  ASSERT_EQ(EventLines(), std::vector<std::string>{"1014 hResult: 80004005H, ulReqId: 7H"});
  // The record's data is the connector's index as four octets, lowest first: index 2 gives 2, 0,
  // 0, 0.
  EXPECT_EQ(events_.Records()[0].data, (std::vector<std::uint8_t>{2, 0, 0, 0}));
  // A failed send neither frees the table entry nor completes the request, so both the entry and
  // the empty completion list are checked.
  EXPECT_TRUE(Core().InvokeIDtable[7].bInUse);
  EXPECT_TRUE(Completions().empty());
}

TEST_F(ConnectorTest, ASuccessfulSendRestartsTheInvokesTickCount) {
  fill_invokeIDtable(7, 10, 55, 0, 0);
  // Time has to move between filling the entry and the send; otherwise the tick counts could agree
  // even if Send had changed nothing.
  clock_.Advance(std::chrono::milliseconds(4000));
  LinkLayer().ASN1Connector[0].Send(platform::S_OK, 7);
  EXPECT_EQ(Core().InvokeIDtable[7].dwTickCount, platform::TickCount());
  // These two request ids stand for no invoke. They must be traced by their kind, or as unknown,
  // without an event being written.
  LinkLayer().ASN1Connector[0].Send(platform::S_OK, ASN1_REQID_AARQ);
  LinkLayer().ASN1Connector[0].Send(platform::S_OK, 0x8000FFFF);
  const std::string trace = TraceText();
  EXPECT_NE(trace.find("OnSend ASN1_REQID_CSTA_INVOKE, dwSwitchID: 0,  hResult: 0H,  ulReqId: "
                       "7H,  invokeID: 7"),
            std::string::npos);
  EXPECT_NE(trace.find("OnSend ASN1_REQID_AARQ, dwSwitchID: 0"), std::string::npos);
  EXPECT_NE(trace.find("OnSend unknown RequestID, dwSwitchID: 0"), std::string::npos);
  EXPECT_TRUE(EventIds().empty());
}

TEST_F(ConnectorTest, ADisconnectIsALossUnlessTheProviderClosedTheLink) {
  struct Case {
    const char* name;
    DWORD closeExpected;
    DWORD lossReported;
    std::vector<std::uint32_t> events;
  };
  // With both flags 0 the loss is logged as 1009, then 1001. An expected close logs nothing and
  // leaves the transport alone. A loss already reported logs nothing either, but the transport is
  // still closed, hence one call on the link object.
  for (const Case& c : {Case{"unexpected", 0, 0, {1009, 1001}}, Case{"expected", 1, 0, {}},
                        Case{"already reported", 0, 1, {}}}) {
    // A capture and a link object for each round keep the events and calls of one case out of the
    // next case's comparison.
    platform::EventLogCaptureForTest events;
    FakeLinkObject& object = GiveLinkObject(0);
    LinkLayer().LinkCloseExpected[0] = c.closeExpected;
    LinkLayer().LinkLossReported[0] = c.lossReported;
    LinkLayer().ASN1Connector[0].m_strApsStamp = "APS";
    // 10054 is the Winsock code for a connection reset by the peer; the event shows it in hex,
    // 2746H.
    LinkLayer().ASN1Connector[0].Disconnect(static_cast<platform::HRESULT>(10054));
    std::vector<std::uint32_t> ids;
    for (const auto& record : events.Records()) ids.push_back(record.event_id);
    EXPECT_EQ(ids, c.events) << c.name;
    if (!ids.empty()) {
      EXPECT_EQ(events.Records()[0].strings.at(0), "dwCause: 2746H");
    }
    // The loss handling closes the transport; an expected close handles nothing.
    EXPECT_EQ(object.Calls().size(), c.closeExpected ? 0u : 1u) << c.name;
    // The stamp belongs to the lost connection, so it is emptied in all three cases, even where
    // nothing is logged.
    EXPECT_TRUE(LinkLayer().ASN1Connector[0].m_strApsStamp.empty()) << c.name;
  }
}

TEST_F(ConnectorTest, AConnectClearsTheExpectedCloseAndRequestsTheAssociation) {
  struct Case {
    DWORD port;
    std::vector<std::string> calls;
  };
  // With port 3 an abort goes out before the association request, and the order of the two lines
  // is part of the check; with port 9 the request goes out alone.
  for (const Case& c : {Case{9, {"SendAssociationRequest(4)"}},
                        Case{3, {"C3_Send_CSTA_ABRT_apdu(4)", "SendAssociationRequest(4)"}}}) {
    LinkSeamsRecorder::Clear();
    Core().XeltCfg.dwPort = c.port;
    // Set beforehand so that the 0 after Connect can only come from Connect. A flag left at 1
    // would make the next real loss look like an expected close.
    LinkLayer().LinkCloseExpected[4] = 1;
    LinkLayer().ASN1Connector[4].Connect();
    EXPECT_EQ(LinkLayer().LinkCloseExpected[4], 0u);
    EXPECT_EQ(LinkSeamsRecorder::Calls(), c.calls) << c.port;
  }
}

TEST_F(ConnectorTest, APhaseTwoConnectLogsInOnlyWithAPassword) {
  // With phase III off, Connect takes the login path, so no association request may appear among
  // the recorded calls.
  Core().bPhase3Csta = false;
  FakeLinkObject& object = GiveLinkObject(0);
  LinkLayer().ASN1Connector[0].Connect();
  EXPECT_TRUE(object.Calls().empty());
  ASSERT_EQ(EventLines(), std::vector<std::string>{
                              "1017 OnConnect, ReqPhase2SysLogin: phase-II password \"PassWord\" "
                              "not set"});
  // Six characters are copied without a terminator; the login takes its length from
  // byPassWordLength, so the two must be set together.
  std::memcpy(Core().XeltCfg.szPassWord, "geheim", 6);
  Core().XeltCfg.byPassWordLength = 6;
  LinkLayer().ASN1Connector[0].Connect();
  EXPECT_EQ(object.Calls(), std::vector<std::string>{"ReqPhase2SysLogin(geheim,80000002)"});
  EXPECT_TRUE(LinkSeamsRecorder::Calls().empty());
  // The fake link object sees the password in clear, but the trace must not contain it.
  EXPECT_EQ(TraceText().find("geheim"), std::string::npos);
}

TEST_F(ConnectorTest, ReceivedUnitsGoToTheReceivePathUnderTheLockInPhaseThreeOnly) {
  unsigned char unit[] = {0xA1, 0x03, 0x02, 0x01, 0x07};
  LinkSeamsRecorder::OnGetCsta3Data() = [](DWORD, const unsigned char*, DWORD) {
    // A depth of exactly 1 means the calling thread holds the lock and has taken it once, not
    // nested.
    EXPECT_EQ(Core().CRITICALSECTIONFORALLTSPIAPI.DepthHeldByCurrentThread(), 1);
  };
  LinkLayer().ASN1Connector[5].Receive(platform::S_OK, unit, sizeof unit);
  // A unit that comes with a failure status is not handed on; it leaves event 1013 instead.
  LinkLayer().ASN1Connector[5].Receive(platform::E_FAIL, unit, sizeof unit);
  Core().bPhase3Csta = false;
  LinkLayer().ASN1Connector[5].Receive(platform::S_OK, unit, sizeof unit);  // dropped unread
  // Of three calls only the first reaches the receive path. The first 5 is the unit's length, the
  // second the connector's index.
  EXPECT_EQ(LinkSeamsRecorder::Calls(), std::vector<std::string>{"GetCsta3Data(5,5)"});
  EXPECT_EQ(EventLines(), std::vector<std::string>{"1013 hResult: 80004005H"});
}

TEST_F(ConnectorTest, AnExceptionOfTheReceivePathIsEvent1034WithTheUnit) {
  unsigned char unit[] = {0x01, 0x02, 0x03};
  LinkSeamsRecorder::OnGetCsta3Data() = [](DWORD, const unsigned char*, DWORD) {
    throw std::runtime_error("bad unit");
  };
  // The exception must end inside Receive; if it got out, it would fail the test here. The event's
  // data keeps the octets of the unit that caused it.
  LinkLayer().ASN1Connector[1].Receive(platform::S_OK, unit, sizeof unit);
  ASSERT_EQ(EventLines(), std::vector<std::string>{"1034 1"});
  EXPECT_EQ(events_.Records()[0].category, 1);
  EXPECT_EQ(events_.Records()[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
  // Depth 0 shows that the lock was given back while the exception unwound.
  EXPECT_EQ(Core().CRITICALSECTIONFORALLTSPIAPI.DepthHeldByCurrentThread(), 0);
}

TEST_F(ConnectorTest, AnErrorIsWarning2009AndChangesNoState) {
  // Starting from an established link makes a wrong change visible: if Error took the link down,
  // this flag would fall to 0.
  LinkLayer().LinkEstablished[0] = 1;
  LinkLayer().ASN1Connector[0].Error(static_cast<platform::HRESULT>(0x8004101A));
  EXPECT_EQ(EventLines(), std::vector<std::string>{"2009 dwError: 8004101aH"});
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 1u);
}

TEST_F(ConnectorTest, APhaseTwoLoginBringsTheLinkUp) {
  Core().XeltCfg.dwEstablishCSTAMode = 2;
  platform::UniqueBstr stamp(platform::BstrFromAnsi("APS-7"));
  platform::UniqueBstr version(platform::BstrFromAnsi("V3"));
  // The two strings stay owned by the test's UniqueBstr objects, which free them at the end of the
  // scope; the call gets only the raw pointers.
  LinkLayer().ASN1Connector[0].Phase2Login(stamp.get(), version.get(), 0, 0);
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 1u);
  EXPECT_TRUE(LinkLayer().LinkEstablishedEvent[0].IsSet());
  EXPECT_EQ(LinkLayer().ASN1Connector[0].m_strApsStamp, "APS-7");
  EXPECT_EQ(EventLines(), (std::vector<std::string>{"4003 APS-7", "4002 2"}));
  // The connected state is reported before monitoring is set up again, and the comparison fails if
  // the two change places.
  EXPECT_EQ(LinkSeamsRecorder::Calls(),
            (std::vector<std::string>{"Fire_STATE_CONNECTED(0)", "Reestablish_All_Monitoring()"}));
}

TEST_F(ConnectorTest, AConnectorOutsideTheTableIgnoresItsEventsWith1006) {
  // Only the reference table loses the connector; the object at index 3 still exists, so its
  // methods can be called directly. Each handler then names itself in event 1006 and does nothing
  // more.
  LinkLayer().ASN1ConnectorRef[3] = nullptr;
  unsigned char unit[] = {0x05, 0x00};
  LinkLayer().ASN1Connector[3].Connect();
  LinkLayer().ASN1Connector[3].Disconnect(platform::E_FAIL);
  LinkLayer().ASN1Connector[3].Receive(platform::S_OK, unit, sizeof unit);
  EXPECT_EQ(EventLines(), (std::vector<std::string>{"1006 in ::OnConnect", "1006 in ::OnDisconnect",
                                                    "1006 in ::OnReceive"}));
  EXPECT_TRUE(LinkSeamsRecorder::Calls().empty());
}

}  // namespace
}  // namespace korvane::provider
