// The link status a switch sends: association response, systemStatus, escape, release and
// abort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/request_ids.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

namespace sim = pbx_node_sim;
using Lines = std::vector<std::string>;

// Expected answer to a systemStatus invoke with invoke id 9. The tests compare whole units with
// it, so a change in the encoding fails them as well as a wrong id.
const Octets kSystemStatusResult9{0xA2, 0x0B, 0x02, 0x01, 0x09, 0x30, 0x06,
                                  0x02, 0x02, 0x00, 0xD3, 0x05, 0x00};

std::size_t Count(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id));
}

using LinkStatusTest = ReceiveTest;

// Two systemStatus invokes follow the accepted association. The second finds the link already up:
// it is still answered, but raises no second event 4002 and sends no second capability query.
TEST_F(LinkStatusTest, AfterAnAcceptedAssociationTheFirstSystemStatusBringsTheLinkUp) {
  Receive(sim::MakeAare(true, "PBXSIM", "V1"));
  ASSERT_EQ(LinkLayer().AssociationAccepted[0], 1u);
  Receive(sim::MakeSystemStatusInvoke(9));
  Receive(sim::MakeSystemStatusInvoke(10));
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 1u);
  EXPECT_TRUE(LinkLayer().LinkEstablishedEvent[0].IsSet());
  EXPECT_EQ(Count(EventIds(), 4002), 1u);
  const std::vector<Octets> sent = SentOctets();
  // Two answers and one query. The assertion stops the case here if nothing was sent, since
  // sent[0] below would then be read out of range.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], kSystemStatusResult9);
  EXPECT_EQ(SentInvokes(), std::vector<int>{203});  // one capability query
  // The query is the first invoke of the case, so its entry is looked for under invoke id 1.
  const INVOKEID_ENTRY& query = Core().InvokeIDtable[1];
  EXPECT_TRUE(query.bInUse);
  EXPECT_EQ(query.operation_value, 203);
  EXPECT_EQ(query.dwRequestID, 0u);
  EXPECT_EQ(query.dwLinePhone, 5000u);
}

// Both invokes carry id 9, so the same octets are expected twice. Comparing the full list of sent
// units also shows that no capability query went out.
TEST_F(LinkStatusTest, WithoutAnAcceptedAssociationSystemStatusIsOnlyAnswered) {
  Receive(sim::MakeSystemStatusInvoke(9));  // no association response at all
  Receive(sim::MakeAare(false, "", ""));    // refused
  Receive(sim::MakeSystemStatusInvoke(9));
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 0u);
  EXPECT_EQ(SentOctets(), (std::vector<Octets>{kSystemStatusResult9, kSystemStatusResult9}));
  EXPECT_EQ(Count(EventIds(), 4002), 0u);
}

TEST_F(LinkStatusTest, AnEscapeInvokeIsNotAnswered) {
  codec::CSTAMsg escape = sim::MakeSystemStatusInvoke(5);
  escape.rOSE->roiv_apdu->operation_value = 51;
  // The argument is freed and its pointer cleared before encoding, so the unit neither carries the
  // old systemStatus argument nor points to freed memory.
  delete escape.rOSE->roiv_apdu->argument;
  escape.rOSE->roiv_apdu->argument = nullptr;
  EXPECT_TRUE(Receive(escape));
  EXPECT_TRUE(SentOctets().empty());
}

// The link is marked up directly, without an association. The order of the request ids matters:
// the release response must leave before the abort, and CloseConnection must be the last call on
// the link object.
TEST_F(LinkStatusTest, AReleaseRequestIsAnsweredThenTheUpLinkIsAbortedAndClosed) {
  LinkLayer().LinkEstablished[0] = 1;
  Receive(sim::MakeRlrq());
  std::vector<DWORD> ids;
  for (const FakeLinkObject::Sent& sent : object_.SentUnits()) ids.push_back(sent.requestId);
  EXPECT_EQ(ids, (std::vector<DWORD>{ASN1_REQID_RLRE, ASN1_REQID_ABRT}));
  EXPECT_EQ(object_.Calls().back(), "CloseConnection");
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 0u);
}

TEST_F(LinkStatusTest, AReleaseResponseOrAnAbortEndsTheLinkWithoutAnAnswer) {
  LinkLayer().LinkEstablished[0] = 1;
  Receive(sim::MakeRlre());
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 0u);
  // The release response has already taken the link down, so it is marked up again to let the
  // abort show its own effect. Each loss sends one abort, which gives two in the list.
  LinkLayer().LinkEstablished[0] = 1;
  Receive(sim::MakeAbort(1));
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 0u);
  std::vector<DWORD> ids;
  for (const FakeLinkObject::Sent& sent : object_.SentUnits()) ids.push_back(sent.requestId);
  EXPECT_EQ(ids, (std::vector<DWORD>{ASN1_REQID_ABRT, ASN1_REQID_ABRT}));  // the loss's abort
}

}  // namespace
}  // namespace korvane::provider
