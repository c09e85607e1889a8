// The association units the provider sends, its login by node type, and the handling of the
// association response.
#include "korvane/provider_link_setup/association.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/registry.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_key.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_link_setup/provider_login.h"
#include "korvane/testing/case_name.h"
#include "provider_link_fixture.h"
#include "setup_link_callbacks.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
using Octets = std::vector<std::uint8_t>;

// Finds a run of octets anywhere in a unit, so a test can check one encoded element without fixing
// the rest of the unit.
bool Contains(const Octets& octets, const Octets& part) {
  return std::search(octets.begin(), octets.end(), part.begin(), part.end()) != octets.end();
}

template <std::size_t N>
void SetField(char (&field)[N], const std::string& text) {
  // The rest of the field is cleared first, so a short text is terminated. A text that fills the
  // field gets no terminator: 44 letters in the 44-octet user field leave no NUL, which is the
  // case FieldText has to bound.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

struct SentLogin {
  std::string name, password;
};

// The login of the one AARQ the fake object got.
SentLogin LoginOf(const FakeLinkObject::Sent& sent) {
  auto unit = pbx_node_sim::DecodeUnit(sent.octets);
  EXPECT_TRUE(unit);
  // The ASSERT macros need a function that returns void, so a wrong unit gives an empty login
  // instead, and the caller's comparison with the expected name then fails. Each choice is tested
  // before the member it selects is read.
  if (!unit || unit->choiceId != CSTAMsg::aCSECid || unit->aCSE->choiceId != ACSE_apdu::aarqCid)
    return {};
  const Sender_authentication& sender = *unit->aCSE->aarq->calling_authentication_value->external
                                             ->encoding->single_ASN1_type->sender_authentication;
  // Copied into strings, because the decoded unit ends with this function.
  return {std::string(sender.authentication_name.View()),
          std::string(sender.authentication_password.View())};
}

// Gives switch 0 a fake link object that keeps what is sent, so the tests can inspect request ids
// and octets without a transport. Tests of the response use other switches or call the handler
// directly.
class AssociationTest : public ProviderLinkTest {
 protected:
  AssociationTest() : object_(GiveLinkObject(0)) { SetupLinkCallbacks::Install(); }
  FakeLinkObject& object_;
};

struct LoginCase {
  const char* name;
  DWORD system;
  std::string cstaUser;  // up to 44 octets, no terminator at 44
  std::string amhostPassword;
  std::string registryPassword;  // "" = no value
  std::string expectedName;
  std::string expectedPassword;
};

// Type 5 ignores the configured user and AMHOST password, while types 2 and 3 both use the direct
// form. The expected names have explicit lengths because of their NUL octets: 6 + 6 = 12 for
// AMHOST and 4 + 6 = 10 for OPER. The last case loses one of its 44 letters, since the last octet
// of the field is never read.
const LoginCase kLoginCases[] = {
    {"ThroughTheDispatcherWhateverTheUser", 5, "OPERATOR", "12345", "", "TAPIHOST", "5mxQuile"},
    {"ThroughTheDispatcherWithTheRegistrysPassword", 5, "", "", "Qw3rtyZ9", "TAPIHOST", "Qw3rtyZ9"},
    {"EmptyUserIsAmhostInItsDirectForm", 3, "", "12345", "", std::string("AMHOST\0TAPI\0", 12),
     "12345"},
    {"EmptyPasswordIsTheDefault", 2, "OPER", "", "", std::string("OPER\0TAPI\0", 10), "52419"},
    {"UserWithoutTerminatorStaysInItsField", 3, std::string(44, 'U'), "x7Q", "",
     std::string(43, 'U') + std::string("\0TAPI\0", 6), "x7Q"},
};

class LoginTest : public AssociationTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTest, TheAssociationRequestCarriesTheLoginOfTheNodeType) {
  const LoginCase& c = GetParam();
  // The configuration and the registry value must be set before the request, because the login is
  // put together at the moment of sending.
  Core().XeltCfg.dwSystem = c.system;
  SetField(Core().XeltCfg.szCSTAUser, c.cstaUser);
  SetField(Core().XeltCfg.szAMHOSTpassword, c.amhostPassword);
  // Without a value in the case the key is not created here, so the expected password is the
  // built-in default.
  if (!c.registryPassword.empty()) {
    platform::RegKey key;
    ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key),
              platform::ERROR_SUCCESS);
    ASSERT_EQ(key.SetString(kTspLoginPasswordValue, c.registryPassword), platform::ERROR_SUCCESS);
  }
  SendAssociationRequest(0);
  const std::vector<FakeLinkObject::Sent> sent = object_.SentUnits();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].requestId, ASN1_REQID_AARQ);
  const SentLogin login = LoginOf(sent[0]);
  EXPECT_EQ(login.name, c.expectedName);
  EXPECT_EQ(login.password, c.expectedPassword);
  // The longest direct name: 43 octets from the user field and 6 of the suffix make 49.
  EXPECT_LE(login.name.size(), 49u);
  // The password reaches neither the debug output nor the event log.
  EXPECT_EQ(TraceText().find(c.expectedPassword), std::string::npos);
  EXPECT_TRUE(EventIds().empty());
}

INSTANTIATE_TEST_SUITE_P(NodeTypes, LoginTest, ::testing::ValuesIn(kLoginCases),
                         testing::CaseNames());

TEST_F(AssociationTest, TheRequestNamesTheContextAuthenticationAndVersionFour) {
  const unsigned char name[] = {'A', 'B'};
  C3_Send_CSTA_AARQ_apdu(name, sizeof name, "pw", 0);
  const Octets octets = object_.SentUnits().at(0).octets;
  EXPECT_TRUE(Contains(octets, {0x06, 0x05, 0x2B, 0x0C, 0x00, 0x81, 0x5A}));  // 1.3.12.0.218
  EXPECT_TRUE(Contains(octets, {0x8A, 0x02, 0x06, 0x80}));  // sender-acse-requirements, bit 0 of 2
  EXPECT_TRUE(Contains(octets, {0x03, 0x03, 0x00, 0x10, 0x00}));  // cSTAVersion: versionFour
  const std::string trace = TraceText();
  EXPECT_NE(trace.find("**"), std::string::npos);
  // The encoded request contains the password, so a hex dump in the trace would reveal it.
  EXPECT_EQ(trace.find("ASN1Stream"), std::string::npos);  // no hex dump of the request
}

struct UnitCase {
  const char* name;
  // A plain function pointer takes lambdas without captures, so each case writes its switch number
  // and its invoke id into the call itself.
  void (*send)();
  DWORD requestId;
  Octets octets;
};

const UnitCase kUnitCases[] = {
    {"ReleaseResponseReasonNormal",
     [] { C3_Send_CSTA_RLRE_apdu(0); },
     ASN1_REQID_RLRE,
     {0x63, 0x03, 0x80, 0x01, 0x00}},
    {"AbortByTheServiceUserWithoutReason",
     [] { C3_Send_CSTA_ABRT_apdu(0); },
     ASN1_REQID_ABRT,
     {0x64, 0x06, 0x80, 0x01, 0x00, 0x81, 0x01, 0x01}},
    {"RejectOfTheNullIdBadlyStructured",
     [] { C3_Send_CSTA_reject(0); },
     ASN1_REQID_REJECT_CSTA3,
     {0xA4, 0x05, 0x05, 0x00, 0x80, 0x01, 0x02}},
    {"SystemStatusResultUnderTheInvokesId",
     [] { C3_Send_CSTA_result_systemStatus(9, 0); },
     ASN1_REQID_SYSTEMSTATUS_RESULT,
     {0xA2, 0x0B, 0x02, 0x01, 0x09, 0x30, 0x06, 0x02, 0x02, 0x00, 0xD3, 0x05, 0x00}},
};

class UnitTest : public AssociationTest, public ::testing::WithParamInterface<UnitCase> {};

// Compares the complete encoding and the request id, so a single changed, missing or additional
// octet fails the case.
TEST_P(UnitTest, GoesOutWhole) {
  GetParam().send();
  const std::vector<FakeLinkObject::Sent> sent = object_.SentUnits();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].requestId, GetParam().requestId);
  EXPECT_EQ(sent[0].octets, GetParam().octets);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitTest, ::testing::ValuesIn(kUnitCases), testing::CaseNames());

TEST_F(AssociationTest, ASerialLinkAbortsBeforeEveryAssociationRequest) {
  // A non-zero port makes the connection a serial one for this test.
  Core().XeltCfg.dwPort = 1;
  LinkLayer().ASN1Connector[0].Connect();
  // The second Connect shows that the abort is not limited to the first attempt: the expected
  // order is abort, request, abort, request.
  LinkLayer().ASN1Connector[0].Connect();
  std::vector<DWORD> ids;
  for (const FakeLinkObject::Sent& sent : object_.SentUnits()) ids.push_back(sent.requestId);
  EXPECT_EQ(ids, (std::vector<DWORD>{ASN1_REQID_ABRT, ASN1_REQID_AARQ, ASN1_REQID_ABRT,
                                     ASN1_REQID_AARQ}));
}

// ---- the association response

CSTAMsg Aare(std::int64_t result, bool respondingAuthentication) {
  // Starts with a complete response that carries a stamp and changes just what the case varies, so
  // the rest of the unit stays valid.
  CSTAMsg unit = pbx_node_sim::MakeAare(true, "STAMP-7", "V3.1");
  unit.aCSE->aare->result = result;
  if (!respondingAuthentication) {
    // The pointer is cleared after the delete, so the unit keeps no reference to freed memory, and
    // a null pointer means that the element is absent.
    delete unit.aCSE->aare->responding_authentication_value;
    unit.aCSE->aare->responding_authentication_value = nullptr;
  }
  return unit;
}

struct AareCase {
  const char* name;
  std::int64_t result;
  bool respondingAuthentication;
  std::vector<std::string> events;
  DWORD accepted;
};

// Result and stamp are independent of each other: a refusal with responding authentication still
// stores the stamp, and an acceptance without it writes no event at all. Result 7 has no name in
// these cases; it writes no 1032 event and still must not associate.
const AareCase kAareCases[] = {
    {"AcceptedAssociatesWithDebugTextOnly", 0, false, {}, 1},
    {"AcceptedWithStampStoresIt", 0, true, {"4003 STAMP-7"}, 1},
    {"RejectedTransientStillTakesTheStamp",
     2,
     true,
     {"1032 aCSE->aare->result = rejected_transient", "4003 STAMP-7"},
     0},
    {"RejectedPermanent", 1, false, {"1032 aCSE->aare->result = rejected_permanent"}, 0},
    {"UnknownResultDoesNotAssociate", 7, false, {}, 0},
};

class AareTest : public AssociationTest, public ::testing::WithParamInterface<AareCase> {};

TEST_P(AareTest, OnlyAnAcceptedResultAssociates) {
  const AareCase& c = GetParam();
  // Starts with the opposite of the expected value: 0 where 1 is expected and 1 where 0 is
  // expected. A handler that left the flag alone would fail every case.
  LinkLayer().AssociationAccepted[3] = c.accepted == 0 ? 1 : 0;  // the response decides either way
  const CSTAMsg unit = Aare(c.result, c.respondingAuthentication);
  // Switch 3 instead of 0 shows that the handler stores its results under the switch it is given.
  C3_OnACSE_AARE(*unit.aCSE->aare, 3);
  EXPECT_EQ(EventLines(), c.events);
  EXPECT_EQ(LinkLayer().AssociationAccepted[3], c.accepted);
  EXPECT_EQ(LinkLayer().ASN1Connector[3].m_strApsStamp,
            c.respondingAuthentication ? "STAMP-7" : "");
  // An accepted association does not yet mean that the link is up, so this stays 0 for each
  // result.
  EXPECT_EQ(LinkLayer().LinkEstablished[3], 0u);
}

INSTANTIATE_TEST_SUITE_P(Results, AareTest, ::testing::ValuesIn(kAareCases), testing::CaseNames());

TEST_F(AssociationTest, ANewConnectAndALinkLossEndTheAssociation) {
  LinkLayer().AssociationAccepted[0] = 1;
  LinkLayer().ASN1Connector[0].Connect();
  EXPECT_EQ(LinkLayer().AssociationAccepted[0], 0u);
  // Set again by hand, so that the second check tests the heartbeat time-out and not the effect of
  // Connect.
  LinkLayer().AssociationAccepted[0] = 1;
  TimeOut(TIMERMSG_HEARTBEAT);
  EXPECT_EQ(LinkLayer().AssociationAccepted[0], 0u);
}

TEST_F(AssociationTest, AResponseForASwitchOutOfRangeChangesNothing) {
  const CSTAMsg unit = Aare(0, true);
  // kMaxNodes is the first index past the valid switches. The unit is an accepted one with a
  // stamp, which for a valid switch would write event 4003, so an empty event list shows that the
  // handler stopped before using it.
  C3_OnACSE_AARE(*unit.aCSE->aare, kMaxNodes);
  EXPECT_TRUE(EventIds().empty());
}

}  // namespace
}  // namespace korvane::provider
