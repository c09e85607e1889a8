// Forwarding and do-not-disturb, the message-waiting lamp and call treatments: what each
// sends, which answer completes the TAPI request, and the refusals before anything is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "call_control_fixture.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/get_csta3_data.h"
#include "korvane/provider_testing/pbx_script.h"

namespace korvane::provider {
namespace {

using namespace tapi;
using CSTA3V6::PlayMessageArgument;
using CSTA3V6::SetDoNotDisturbArgument;
using CSTA3V6::SetForwardingArgument;

// A forward list of one entry (or none) with the destination at its end.
std::vector<unsigned char> ForwardList(DWORD entries, DWORD mode, std::u16string_view dest) {
  // The structure already contains one entry, so the destination starts right behind it. Room for
  // a terminator is always added: "1234" takes (4 + 1) * 2 = 10 bytes. The vector is zero-filled,
  // which supplies the terminator.
  const DWORD fixed = sizeof(LINEFORWARDLIST);
  std::vector<unsigned char> bytes(fixed + (dest.size() + 1) * 2, 0);
  auto* list = reinterpret_cast<LINEFORWARDLIST*>(bytes.data());
  list->dwTotalSize = static_cast<DWORD>(bytes.size());
  // Written as given, whatever the buffer really holds. The cases use this to announce no entries,
  // or two where there is room for one.
  list->dwNumEntries = entries;
  list->ForwardList[0].dwForwardMode = mode;
  if (!dest.empty()) {
    // The size includes the terminator. With an empty destination both size and offset stay 0,
    // which is how an entry says that it has none.
    list->ForwardList[0].dwDestAddressSize = static_cast<DWORD>((dest.size() + 1) * 2);
    list->ForwardList[0].dwDestAddressOffset = fixed;
    std::memcpy(&bytes[fixed], dest.data(), dest.size() * 2);
  }
  return bytes;
}

class FeatureRequestsTest : public CallControlTest {
 protected:
  LONG Forward(std::vector<unsigned char>* list, DWORD allAddresses = 1, DWORD addressId = 0) {
    // A value other than null, so that the request can be seen to clear the handle.
    HDRVCALL consult = reinterpret_cast<HDRVCALL>(0x1);
    const LONG result = TSPI_lineForward(
        21, LineHandle(0), allAddresses, addressId,
        list != nullptr ? reinterpret_cast<LINEFORWARDLIST*>(list->data()) : nullptr, 0, nullptr,
        &consult, nullptr);
    // No consultation call is made; only a bad line or address id leaves the handle alone.
    if (result != LINEERR_INVALADDRESSID) {
      EXPECT_EQ(consult, nullptr);
    }
    return result;
  }
  // The switch answers invoke id of the operation with an empty result.
  static void Answer(std::int32_t invokeId, std::int64_t operation) {
    // The answer goes through the encoder and into the receive path of link 0, as octets from the
    // switch would. The invoke id must belong to a pending request; the tests here use 1 for the
    // first unit sent and 2 for the second.
    const auto octets = pbx_node_sim::EncodeUnit(testing::ResultOf(invokeId, operation, nullptr));
    ASSERT_TRUE(GetCsta3Data(static_cast<DWORD>(octets.size()), octets.data(), 0));
  }
  // Decodes all units in the order of sending, for requests that send more than one. LastUnit()
  // gives the last one only.
  std::vector<std::unique_ptr<CSTA3V6::CSTAMsg>> Units() const {
    std::vector<std::unique_ptr<CSTA3V6::CSTAMsg>> units;
    for (const FakeLinkObject::Sent& sent : Sent()) {
      units.push_back(pbx_node_sim::DecodeUnit(sent.octets));
    }
    return units;
  }
};

TEST_F(FeatureRequestsTest, ForwardingToADestinationIsSetAndItsResultCompletes) {
  auto list = ForwardList(1, LINEFORWARDMODE_UNCONDINTERNAL, u"12-34");
  ASSERT_EQ(Forward(&list), 21);
  // The decoded unit has to be kept in a variable, as the argument pointer taken from it points
  // into it.
  const auto unit = LastUnit();
  const auto* forwarding = ArgumentOfUnit<SetForwardingArgument>(*unit);
  ASSERT_NE(forwarding, nullptr);
  EXPECT_EQ(DeviceText(forwarding->device), "100");
  // The dash in "12-34" is dropped before the number is sent.
  EXPECT_EQ(DeviceText(forwarding->forwardDN), "1234");
  ASSERT_NE(forwarding->forwardingType, nullptr);
  EXPECT_EQ(forwarding->forwardingType->Value(), 7);
  EXPECT_TRUE(forwarding->activateForward.Value());
  // The pending entry remembers which feature was asked for: 2 for forwarding here, 4 for
  // do-not-disturb in the next test.
  EXPECT_EQ(Core().InvokeIDtable[1].RequestedFeature, 2u);
  Answer(1, 317);
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{21, 0}}));
}

TEST_F(FeatureRequestsTest, AnEntryWithoutDestinationSwitchesDoNotDisturbOn) {
  // The forward mode does not matter without a destination: LINEFORWARDMODE_BUSY is accepted here,
  // whereas the same mode with a destination is refused further down.
  auto list = ForwardList(1, LINEFORWARDMODE_BUSY, u"");
  ASSERT_EQ(Forward(&list), 21);
  const auto unit = LastUnit();
  const auto* dnd = ArgumentOfUnit<SetDoNotDisturbArgument>(*unit);
  ASSERT_NE(dnd, nullptr);
  EXPECT_TRUE(dnd->doNotDisturbOn.Value());
  EXPECT_EQ(Core().InvokeIDtable[1].RequestedFeature, 4u);
  Answer(1, 316);
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{21, 0}}));
}

TEST_F(FeatureRequestsTest, NoListSwitchesBothOffAndTheForwardingResultCompletes) {
  ASSERT_EQ(Forward(nullptr), 21);
  const auto units = Units();
  // Do-not-disturb goes out first with invoke id 1 and forwarding second with invoke id 2. The
  // TAPI request 21 is completed by the second one, so the answer to the first must not complete
  // it yet.
  ASSERT_EQ(units.size(), 2u);
  const auto* dnd = ArgumentOfUnit<SetDoNotDisturbArgument>(*units[0]);
  const auto* forwarding = ArgumentOfUnit<SetForwardingArgument>(*units[1]);
  ASSERT_TRUE(dnd != nullptr && forwarding != nullptr);
  EXPECT_FALSE(dnd->doNotDisturbOn.Value());
  EXPECT_FALSE(forwarding->activateForward.Value());
  EXPECT_EQ(forwarding->forwardDN, nullptr);
  Answer(1, 316);
  EXPECT_TRUE(Completions().empty());
  Answer(2, 317);
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{21, 0}}));
  // An empty list is no list.
  auto empty = ForwardList(0, 0, u"");
  ASSERT_EQ(Forward(&empty), 21);
  // The two units of the null list and two more for the empty one.
  EXPECT_EQ(Sent().size(), 4u);
}

struct ForwardRefusal {
  const char* what;
  std::vector<unsigned char> list;
  DWORD allAddresses, addressId;
  LONG result;
};

TEST_F(FeatureRequestsTest, ForwardListsAreReadOnlyWithinTheirSizeAndRefusedBeforeSending) {
  auto beyond = ForwardList(1, LINEFORWARDMODE_UNCOND, u"1234");
  // One byte less cuts off the second half of the destination's terminator, which is enough for a
  // refusal.
  reinterpret_cast<LINEFORWARDLIST*>(beyond.data())->dwTotalSize -= 1;
  auto hugeOffset = ForwardList(1, LINEFORWARDMODE_UNCOND, u"1234");
  // The size stays at 10 bytes and only the offset is out of range, so the offset has to be
  // checked as well as the size.
  reinterpret_cast<LINEFORWARDLIST*>(hugeOffset.data())->ForwardList[0].dwDestAddressOffset =
      0xFFFFFFF0;
  auto shortList = ForwardList(1, LINEFORWARDMODE_UNCOND, u"");
  // The list needs 8 bytes for its own two fields and 24 for an entry, 32 in all. At 31 the
  // announced entry does not fit, even though it names no destination.
  reinterpret_cast<LINEFORWARDLIST*>(shortList.data())->dwTotalSize = 31;
  ForwardRefusal cases[] = {
      {"busy forwarding", ForwardList(1, LINEFORWARDMODE_BUSY, u"1234"), 1, 0, LINEERR_INVALPARAM},
      {"two entries", ForwardList(2, LINEFORWARDMODE_UNCOND, u"1234"), 1, 0, LINEERR_INVALPARAM},
      {"not dialable", ForwardList(1, LINEFORWARDMODE_UNCOND, u"12$3"), 1, 0, LINEERR_INVALADDRESS},
      {"address 1 alone", ForwardList(1, LINEFORWARDMODE_UNCOND, u"1234"), 0, 1,
       LINEERR_INVALADDRESSID},
      {"destination beyond the list", beyond, 1, 0, LINEERR_INVALPARAM},
      {"destination offset past the end", hugeOffset, 1, 0, LINEERR_INVALPARAM},
      {"entry beyond the list", shortList, 1, 0, LINEERR_INVALPARAM},
  };
  for (ForwardRefusal& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Forward(&c.list, c.allAddresses, c.addressId), c.result);
  }
  // Checked once after all cases: not one of the refused lists led to a unit.
  EXPECT_TRUE(Sent().empty());
  auto accepted = ForwardList(1, LINEFORWARDMODE_UNCOND, u"1234");
  // Without the all-addresses flag, address 0 is accepted, in contrast to address 1 in the table
  // above.
  EXPECT_EQ(Forward(&accepted, 0, 0), 21);
}

TEST_F(FeatureRequestsTest, PhaseTwoNodesCompleteTheRequestsAtOnceWithoutSending) {
  // On this node type the calls still return their request ids, and the refusal arrives through
  // the completion as LINEERR_OPERATIONUNAVAIL. A caller that looks only at the return value would
  // take them for accepted.
  UseNodeType(1);
  auto list = ForwardList(1, LINEFORWARDMODE_UNCOND, u"1234");
  EXPECT_EQ(Forward(&list), 21);
  EXPECT_EQ(Forward(nullptr), 21);
  EXPECT_EQ(TSPI_lineSetLineDevStatus(22, LineHandle(0), LINEDEVSTATUSFLAGS_MSGWAIT, 1), 22);
  const HDRVCALL hdCall = PutCall(0, 1, LINECALLSTATE_CONNECTED);
  EXPECT_EQ(TSPI_lineSetCallTreatment(23, hdCall, LINECALLTREATMENT_MUSIC), 23);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{21, LINEERR_OPERATIONUNAVAIL},
                                                                {21, LINEERR_OPERATIONUNAVAIL},
                                                                {22, LINEERR_OPERATIONUNAVAIL},
                                                                {23, LINEERR_OPERATIONUNAVAIL}}));
  // The treatment is stored in the call even though the request completes with an error.
  EXPECT_EQ(Line(0).dwCallTreatment[1], LINECALLTREATMENT_MUSIC);
}

TEST_F(FeatureRequestsTest, TheMessageWaitingLampIsSetAndOnlyItIsSettable) {
  EXPECT_EQ(TSPI_lineSetLineDevStatus(22, LineHandle(0), LINEDEVSTATUSFLAGS_MSGWAIT, 1), 22);
  EXPECT_EQ(LastOperation(), 277);
  // The pending entry keeps the TAPI request id, by which the answer finds the request it
  // completes.
  EXPECT_EQ(Core().InvokeIDtable[1].dwRequestID, 22u);
  EXPECT_EQ(TSPI_lineSetLineDevStatus(22, LineHandle(0), LINEDEVSTATUSFLAGS_CONNECTED, 1),
            LINEERR_INVALPARAM);
  Line(0).bInService = 0;
  EXPECT_EQ(TSPI_lineSetLineDevStatus(22, LineHandle(0), LINEDEVSTATUSFLAGS_MSGWAIT, 1),
            LINEERR_RESOURCEUNAVAIL);
  EXPECT_EQ(TSPI_lineSetLineDevStatus(22, nullptr, LINEDEVSTATUSFLAGS_MSGWAIT, 1),
            LINEERR_INVALLINEHANDLE);
  // Only the first request was sent. The wrong flag, the line out of service and the null handle
  // were all refused before that.
  EXPECT_EQ(Sent().size(), 1u);
}

struct TreatmentCase {
  DWORD rcaByIndex;
  const char* low;
  const char* high;
  DWORD treatment;
  const char* played;  // null: refused with LINEERR_INVALPARAM
};

TEST_F(FeatureRequestsTest, TreatmentsPlayMusicOrTheAnnouncementsOfTheRange) {
  // Announcement ids count up from 0x80000000. With the range 500 to 509, offset 9 plays "509" and
  // offset 10 is one too many. By index, the text is the offset plus one, so 0x8000000F plays
  // "16", the last one accepted. Music is played as a single zero octet.
  const TreatmentCase cases[] = {
      {0, "500", "509", LINECALLTREATMENT_MUSIC, "\0"},
      {0, "500", "509", 0x80000000, "500"},
      {0, "500", "509", 0x80000009, "509"},
      {0, "500", "509", 0x8000000A, nullptr},
      // Two empty texts count one announcement, but no record holds its text.
      {0, "", "", 0x80000000, nullptr},
      {1, "", "", 0x80000000, "1"},
      {1, "", "", 0x8000000F, "16"},
      {1, "", "", 0x80000010, nullptr},
      {0, "500", "509", LINECALLTREATMENT_BUSY, nullptr},
      {0, "500", "509", LINECALLTREATMENT_SILENCE, nullptr},
      {0, "500", "509", 0x7, nullptr},
  };
  const HDRVCALL hdCall = PutCall(0, 2, LINECALLSTATE_CONNECTED);
  for (const TreatmentCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.treatment) + " " + c.low);
    Core().XeltCfg.dwRCAByIndex = c.rcaByIndex;
    std::strcpy(Core().XeltCfg.szMOH_RCA_Low, c.low);
    std::strcpy(Core().XeltCfg.szMOH_RCA_High, c.high);
    // Cleared for every case, as the treatment stored by an earlier one would hide whether a
    // refused one was stored.
    Line(0).dwCallTreatment[2] = 0;
    TapiEvents().clear();
    DeviceEvents().clear();
    // The list of sent units grows over the cases, so a refusal is checked against its length
    // before the call.
    const std::size_t before = Sent().size();
    const LONG result = TSPI_lineSetCallTreatment(30, hdCall, c.treatment);
    if (c.played == nullptr) {
      EXPECT_EQ(result, LINEERR_INVALPARAM);
      EXPECT_EQ(Sent().size(), before);
      EXPECT_EQ(Line(0).dwCallTreatment[2], 0u);
      continue;
    }
    ASSERT_EQ(result, 30);
    EXPECT_EQ(Line(0).dwCallTreatment[2], c.treatment);
    const auto unit = LastUnit();
    const auto* play = ArgumentOfUnit<PlayMessageArgument>(*unit);
    ASSERT_NE(play, nullptr);
    // strlen gives 0 for the "\0" of the music case. Taking at least one character makes the
    // expected text the one zero octet and leaves the other texts as they are.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(play->messageToBePlayed.Octets()),
                          play->messageToBePlayed.Length()),
              std::string(c.played, std::max<std::size_t>(std::strlen(c.played), 1)));
    EXPECT_EQ(ConnectionText(play->overConnection), "100/C2");
    ASSERT_FALSE(TapiEvents().empty());
    EXPECT_EQ(TapiEvents().back(), "MESSAGE 1 line 0 10000000");
  }
}

TEST_F(FeatureRequestsTest, AnOfferedCallIsPlayedToFromTheCallersSide) {
  // For an offered call the connection names the calling device and not the station 101 itself. As
  // soon as the call has a trunk, the trunk is named in place of the calling number: first
  // "4711/C4", then "8000/C4".
  const HDRVCALL hdCall = PutCall(1, 4, LINECALLSTATE_OFFERING);
  Line(1).CGPN[4].Assign("4711");
  ASSERT_EQ(TSPI_lineSetCallTreatment(31, hdCall, LINECALLTREATMENT_MUSIC), 31);
  auto unit = LastUnit();
  EXPECT_EQ(ConnectionText(ArgumentOfUnit<PlayMessageArgument>(*unit)->overConnection), "4711/C4");
  Line(1).szTrunk[4].Assign("8000");
  ASSERT_EQ(TSPI_lineSetCallTreatment(31, hdCall, LINECALLTREATMENT_MUSIC), 31);
  unit = LastUnit();
  EXPECT_EQ(ConnectionText(ArgumentOfUnit<PlayMessageArgument>(*unit)->overConnection), "8000/C4");
}

// Node type 3: station 100 on switch 0 (node 10), the partner 500 and its connection's device
// on switch 1 (node 20).
class PartnerTreatmentTest : public FeatureRequestsTest {
 protected:
  PartnerTreatmentTest() : partnerLink_(&GiveLinkObject(1)) {
    UseNodeType(3);
    Core().XeltCfg.dwNumNodes = 2;
    Core().XeltCfg.node_id[0].nVNodeID = 10;
    Core().XeltCfg.node_id[1].nVNodeID = 20;
    Core().StationSwitchID[0] = 0;
    // The partner's link is marked as established by hand, since a treatment is refused while that
    // link is down.
    LinkLayer().LinkEstablished[1] = 1;
    // The store answers with node ids, and the provider finds the switch through node_id: node 20
    // stands at index 1, so both extensions belong to switch 1.
    testing::StoreSeams().nodeOf = {{"Extension 500", 20}, {"Extension 501", 20}};
    EXPECT_TRUE(ConfigClient().ConfigNotificationClient.GetInstance());
    hdCall_ = PutCall(0, 6, LINECALLSTATE_OFFERING);
    Line(0).szPrivPartnerDevice_DeviceID[6].Assign("500");
    Line(0).szPrivPartnerConnection_DeviceID[6].Assign("501");
    // The call id is given with its length, as it is a string of octets and not a terminated text.
    Line(0).PrivPartnerConnection_CallID[6].Assign("P1", 2);
  }
  // The seams are shared and outlive the fixture, so the nodes entered here would otherwise be
  // seen by later tests.
  ~PartnerTreatmentTest() override { testing::StoreSeams().nodeOf.clear(); }

  FakeLinkObject* partnerLink_;
  HDRVCALL hdCall_ = nullptr;
};

TEST_F(PartnerTreatmentTest, AnOfferedCallIsPlayedToThroughThePartnersSwitch) {
  ASSERT_EQ(TSPI_lineSetCallTreatment(40, hdCall_, LINECALLTREATMENT_MUSIC), 40);
  // The station's own link stays silent. The unit must be looked for on the partner's link object.
  EXPECT_TRUE(Sent().empty());
  ASSERT_EQ(partnerLink_->SentUnits().size(), 1u);
  const auto unit = pbx_node_sim::DecodeUnit(partnerLink_->SentUnits()[0].octets);
  ASSERT_TRUE(unit);
  const auto* play = ArgumentOfUnit<PlayMessageArgument>(*unit);
  ASSERT_NE(play, nullptr);
  // The connection is built from the partner device 500 and the partner's call id. The
  // connection's device 501 serves only to check the switch.
  EXPECT_EQ(ConnectionText(play->overConnection), "500/P1");
}

TEST_F(PartnerTreatmentTest, ThePartnersLinkAndSwitchMustServeTheCall) {
  LinkLayer().LinkEstablished[1] = 0;
  EXPECT_EQ(TSPI_lineSetCallTreatment(40, hdCall_, LINECALLTREATMENT_MUSIC),
            LINEERR_OPERATIONFAILED);
  EXPECT_EQ(EventIds().back(), 2004u);
  LinkLayer().LinkEstablished[1] = 1;
  // Node 10 is switch 0, while partner 500 is on switch 1, so the two no longer agree.
  testing::StoreSeams().nodeOf["Extension 501"] = 10;
  EXPECT_EQ(TSPI_lineSetCallTreatment(40, hdCall_, LINECALLTREATMENT_MUSIC),
            LINEERR_OPERATIONFAILED);
  EXPECT_EQ(EventLines().back(),
            "1035 dwSwitchID not matching with PrivPartnerConnection dwSwitchID");
  // 501 is still on the wrong node at this point, but the event names 500: the partner device is
  // looked up before the two switches are compared.
  testing::StoreSeams().nodeOf.erase("Extension 500");
  EXPECT_EQ(TSPI_lineSetCallTreatment(40, hdCall_, LINECALLTREATMENT_MUSIC),
            LINEERR_OPERATIONFAILED);
  EXPECT_EQ(EventLines().back(), "1006 in TSPI_lineSetCallTreatment for DeviceID = \"500\"");
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(partnerLink_->SentUnits().empty());
  // The treatment stays stored, as the gates came after it.
  EXPECT_EQ(Line(0).dwCallTreatment[6], LINECALLTREATMENT_MUSIC);
}

ANNOUNCEMENT_RECORD Announcement(std::int32_t node, const char* number, std::int32_t index) {
  ANNOUNCEMENT_RECORD record{};
  record.nVNodeID = node;
  std::strcpy(record.szCallNumber, number);
  record.iIndex = index;
  return record;
}

TEST_F(PartnerTreatmentTest, AnAnnouncementPlaysTheRecordTheCapabilitiesListUnderItsId) {
  // A reference to the list inside the single registry object, which is shared by all tests. It is
  // emptied again at the end for that reason.
  std::vector<ANNOUNCEMENT_RECORD>& records = CXeltReg::GetInstance()->m_arrAnnouncements;
  // The record of node 20 has the same index as the first one and must be passed over, since
  // station 100 is on node 10.
  records = {Announcement(10, "7001", 1), Announcement(20, "8001", 1), Announcement(10, "7002", 2)};
  // The capabilities list the station's node's records as 0x7FFFFFFF + their index.
  std::vector<DWORD> caps(1024, 0);
  // The buffer consists of DWORDs to give the structure its alignment, and its size is stated in
  // bytes: 1024 * 4 = 4096.
  auto* addressCaps = reinterpret_cast<LINEADDRESSCAPS*>(caps.data());
  addressCaps->dwTotalSize = static_cast<DWORD>(caps.size() * 4);
  ASSERT_EQ(TSPI_lineGetAddressCaps(0, 0, 0x20002, 0, addressCaps), 0);
  ASSERT_EQ(addressCaps->dwNumCallTreatments, 3u);
  LINECALLTREATMENTENTRY second;
  // Entry 2 of the three is the second announcement of node 10. It has index 2, hence the id
  // 0x7FFFFFFF + 2 = 0x80000001. It is copied out so that the list's offset need not be aligned.
  std::memcpy(&second,
              reinterpret_cast<const char*>(caps.data()) + addressCaps->dwCallTreatmentListOffset +
                  2 * sizeof second,
              sizeof second);
  EXPECT_EQ(second.dwCallTreatmentID, 0x80000001u);
  // Not offered: played to the station's call on its own switch.
  const HDRVCALL hdCall = PutCall(0, 8, LINECALLSTATE_CONNECTED);
  for (const auto& [treatment, number] :
       std::vector<std::pair<DWORD, std::string>>{{0x80000000, "7001"}, {0x80000001, "7002"}}) {
    ASSERT_EQ(TSPI_lineSetCallTreatment(41, hdCall, treatment), 41);
    const auto unit = LastUnit();
    const auto* play = ArgumentOfUnit<PlayMessageArgument>(*unit);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(TextOf(&play->messageToBePlayed), number);
    EXPECT_EQ(ConnectionText(play->overConnection), "100/C8");
  }
  // Node 10 has two announcements, so offset 2 is beyond the last one.
  EXPECT_EQ(TSPI_lineSetCallTreatment(41, hdCall, 0x80000002), LINEERR_INVALPARAM);
  // An index the count passes but no record holds: refused before it is stored.
  records = {Announcement(10, "7001", 1), Announcement(10, "7005", 5)};
  Line(0).dwCallTreatment[8] = 0;
  const std::size_t sent = Sent().size();
  EXPECT_EQ(TSPI_lineSetCallTreatment(41, hdCall, 0x80000001), LINEERR_INVALPARAM);
  EXPECT_EQ(Line(0).dwCallTreatment[8], 0u);
  EXPECT_EQ(Sent().size(), sent);
  records.clear();
}

}  // namespace
}  // namespace korvane::provider
