// Line, address and call status and call information: the counts and features by call
// states, the sizes of the parts that fit, forwarding as the address reports it, the call
// features by state, the parties with calling-number suppression, the trunk and the call
// data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/provider/call_data_list.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/trunk_number.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using namespace tapi;

// Fixture with two open lines whose call slots are reset. The tests write call data straight into
// the line table and then ask the TSPI status functions, so no link traffic is needed to reach a
// state.
class LineStatusTest : public TspTest {
 protected:
  LineStatusTest() {
    ConfigureStations(2);
    // EXPECT is used because the ASSERT macros of googletest cannot stand in a constructor.
    EXPECT_EQ(InitProvider(2), 0);
    for (DWORD i = 0; i < 2; ++i) {
      OpenLine(i);
      for (DWORD k = 0; k < MAX_CALLS; ++k) ResetCallSlot(*Core().LineTable[i], k);
      Core().LineTable[i]->ConfMembers.fill(kNoCall);
    }
  }
  // Runs before the base fixture's destructor, so the call list is empty by the time that one does
  // its work.
  ~LineStatusTest() override { Core().globalcall_clist_all_nodes.clear(); }

  static LINE_STRUCTURE& line(DWORD i = 0) { return *Core().LineTable[i]; }
  static HDRVLINE hdLine(DWORD i = 0) { return HdLineOf(Core().LineTable[i].get()); }
  // Sets the state alone and returns the slot's handle. The other fields of the slot keep their
  // values, so a test that reuses a slot must write whatever matters to it.
  static HDRVCALL Call(DWORD k, DWORD state, DWORD i = 0) {
    line(i).dwCallState[k] = state;
    return HdCallOf(line(i), k);
  }

  // The bytes start as 0xEE, so a field the provider leaves alone reads 0xEEEEEEEE and can be told
  // from a written 0. dwTotalSize announces only the requested size, while the storage has at
  // least the full structure plus 256 bytes. A test can thus announce 8 bytes and still read the
  // structure's fields.
  template <typename Status>
  static std::vector<unsigned char> Buffer(DWORD totalSize) {
    std::vector<unsigned char> bytes(std::max<std::size_t>(totalSize, sizeof(Status)) + 256, 0xEE);
    reinterpret_cast<Status*>(bytes.data())->dwTotalSize = totalSize;
    return bytes;
  }
  static std::vector<unsigned char> LineDevStatus(HDRVLINE hd, DWORD totalSize, LONG* result) {
    auto bytes = Buffer<LINEDEVSTATUS>(totalSize);
    *result = TSPI_lineGetLineDevStatus(hd, reinterpret_cast<LINEDEVSTATUS*>(bytes.data()));
    return bytes;
  }
  static std::vector<unsigned char> AddressStatus(DWORD totalSize, LONG* result) {
    auto bytes = Buffer<LINEADDRESSSTATUS>(totalSize);
    *result =
        TSPI_lineGetAddressStatus(hdLine(), 0, reinterpret_cast<LINEADDRESSSTATUS*>(bytes.data()));
    return bytes;
  }
  // Starts from zeros and not from the 0xEE pattern, so an unwritten field cannot be told from a 0
  // here.
  static LINECALLSTATUS CallStatus(HDRVCALL hdCall, LONG* result) {
    LINECALLSTATUS status{};
    status.dwTotalSize = sizeof status;
    *result = TSPI_lineGetCallStatus(hdCall, &status);
    return status;
  }
  static std::vector<unsigned char> CallInfo(HDRVCALL hdCall, LONG* result,
                                             DWORD totalSize = 4096) {
    auto bytes = Buffer<LINECALLINFO>(totalSize);
    *result = TSPI_lineGetCallInfo(hdCall, reinterpret_cast<LINECALLINFO*>(bytes.data()));
    return bytes;
  }
  // Offset and size are in bytes, counted from the start of the structure, and the size includes
  // the terminator: "100" takes 8 bytes and gives 4 characters. Copying avoids reading 16-bit
  // characters from an address that may be unaligned.
  static std::u16string Wide(const std::vector<unsigned char>& bytes, DWORD offset, DWORD size) {
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), &bytes[offset], size);
    return text;
  }
};

// The states go into neighbouring call slots. The counts and features are expected alike in the
// line status and the address status, apart from their different feature words.
struct CountsCase {
  std::vector<DWORD> states;
  DWORD active, onHold, onHoldPending, lineFeatures, addressFeatures;
};

// A held call, pending or not, leaves the features as on a line without calls: the first and last
// rows both expect 0x1CC and 0x3E07. An active call reduces the line features to 0x40. Not every
// occupied slot counts: connected, idle and accepted together give one active call.
TEST_F(LineStatusTest, CallsAreCountedInTheirGroupsAndSteerTheFeatures) {
  const CountsCase cases[] = {
      {{LINECALLSTATE_ONHOLD, LINECALLSTATE_ONHOLDPENDTRANSFER}, 0, 1, 1, 0x1CC, 0x3E07},
      {{LINECALLSTATE_CONNECTED, LINECALLSTATE_IDLE, LINECALLSTATE_ACCEPTED},
       1,
       0,
       0,
       0x40,
       0xEEEEEEEE},  // not written while a call is active
      {{LINECALLSTATE_OFFERING, LINECALLSTATE_DISCONNECTED, LINECALLSTATE_ONHOLDPENDCONF,
        LINECALLSTATE_UNKNOWN},
       2,
       0,
       1,
       0x40,
       0xEEEEEEEE},
      {{}, 0, 0, 0, 0x1CC, 0x3E07},
  };
  for (const CountsCase& c : cases) {
    // The rows share one line, so a call left from a longer row would be counted in the next one.
    for (DWORD k = 0; k < MAX_CALLS; ++k) ResetCallSlot(line(), k);
    // Starting at slot 7 shows that the count does not depend on calls lying at the front of the
    // table.
    for (std::size_t k = 0; k < c.states.size(); ++k) Call(static_cast<DWORD>(k) + 7, c.states[k]);
    LONG result = 1;
    const auto dev = LineDevStatus(hdLine(), sizeof(LINEDEVSTATUS), &result);
    ASSERT_EQ(result, 0);
    const auto* status = reinterpret_cast<const LINEDEVSTATUS*>(dev.data());
    EXPECT_EQ(status->dwNumActiveCalls, c.active);
    EXPECT_EQ(status->dwNumOnHoldCalls, c.onHold);
    EXPECT_EQ(status->dwNumOnHoldPendCalls, c.onHoldPending);
    EXPECT_EQ(status->dwLineFeatures, c.lineFeatures);
    const auto address = AddressStatus(sizeof(LINEADDRESSSTATUS), &result);
    ASSERT_EQ(result, 0);
    const auto* addressStatus = reinterpret_cast<const LINEADDRESSSTATUS*>(address.data());
    EXPECT_EQ(addressStatus->dwNumActiveCalls, c.active);
    EXPECT_EQ(addressStatus->dwNumOnHoldCalls, c.onHold);
    EXPECT_EQ(addressStatus->dwNumOnHoldPendCalls, c.onHoldPending);
    EXPECT_EQ(addressStatus->dwAddressFeatures, c.addressFeatures);
    // Stays 1 in the row without calls too, so it does not follow the call count.
    EXPECT_EQ(addressStatus->dwNumInUse, 1u);
  }
}

// The flags are the TAPI bits connected 1, message waiting 2 and in service 4. In mode 2 the
// connected bit follows the link: in service with the link down gives 4. In mode 1 the same line
// gives 5, and out of service with the link up it loses the bit, which leaves 2 for the waiting
// message.
TEST_F(LineStatusTest, TheLineStatusReportsServiceLinkAndWaitingMessagesByEstablishMode) {
  struct Case {
    DWORD mode, inService, linkUp, messageWaiting, flags;
  };
  const Case cases[] = {
      {2, 1, 1, 1, 7}, {2, 1, 0, 0, 4}, {2, 0, 1, 0, 1}, {1, 1, 0, 0, 5}, {1, 0, 1, 1, 2},
  };
  for (const Case& c : cases) {
    Core().XeltCfg.dwEstablishCSTAMode = c.mode;
    line().bInService = c.inService;
    line().bMessageWaiting = c.messageWaiting;
    LinkLayer().LinkEstablished[0] = c.linkUp;
    LONG result = 1;
    const auto bytes = LineDevStatus(hdLine(), sizeof(LINEDEVSTATUS), &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(reinterpret_cast<const LINEDEVSTATUS*>(bytes.data())->dwDevStatusFlags, c.flags)
        << "mode " << c.mode << " in service " << c.inService << " link " << c.linkUp;
  }
}

TEST_F(LineStatusTest, TheDeviceSpecificWordGoesInOnlyWhenItFits) {
  line().dwLineDevSpecific = 0x12345678;
  LONG result = 1;
  // The fixed part takes 88 bytes and the word 4, so 91 is one byte short. The needed size still
  // says 92, while the used size stays 88 and the fields for the word are not written.
  auto bytes = LineDevStatus(hdLine(), 91, &result);
  const auto* status = reinterpret_cast<const LINEDEVSTATUS*>(bytes.data());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(status->dwNeededSize, 92u);
  EXPECT_EQ(status->dwUsedSize, 88u);
  EXPECT_EQ(status->dwDevSpecificSize, 0xEEEEEEEEu);
  bytes = LineDevStatus(hdLine(), 92, &result);
  status = reinterpret_cast<const LINEDEVSTATUS*>(bytes.data());
  EXPECT_EQ(status->dwUsedSize, 92u);
  EXPECT_EQ(status->dwDevSpecificSize, 4u);
  ASSERT_EQ(status->dwDevSpecificOffset, 88u);
  DWORD word = 0;
  std::memcpy(&word, &bytes[88], 4);
  EXPECT_EQ(word, 0x12345678u);
  // Too small is no error; a handle of no line is.
  EXPECT_EQ((LineDevStatus(hdLine(), 8, &result), result), 0);
  // The comma makes the call finish before its result is read. The value 0x10 is no address of a
  // line, so the handle has to be refused without reading through it.
  EXPECT_EQ((LineDevStatus(reinterpret_cast<HDRVLINE>(0x10), 92, &result), result),
            LINEERR_INVALLINEHANDLE);
}

// The needed size is the bare 88 bytes, as an extended line has no device-specific word to report.
TEST_F(LineStatusTest, AnExtendedServicesLineReportsItsSwitchsLink) {
  OpenExtendedDevices(0);
  // The address of the table entry serves as the handle, so the device has to be open before this
  // line.
  const auto hd = reinterpret_cast<HDRVLINE>(Core().ExtLineTable[0].get());
  LONG result = 1;
  auto bytes = LineDevStatus(hd, sizeof(LINEDEVSTATUS), &result);
  auto* status = reinterpret_cast<const LINEDEVSTATUS*>(bytes.data());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(status->dwNeededSize, 88u);
  EXPECT_EQ(status->dwLineFeatures, 0u);
  // Nothing else changes between the two queries, so the status is worked out from the link at the
  // time of the call. The flags become 5, connected 1 and in service 4.
  LinkLayer().LinkEstablished[0] = 1;
  bytes = LineDevStatus(hd, sizeof(LINEDEVSTATUS), &result);
  status = reinterpret_cast<const LINEDEVSTATUS*>(bytes.data());
  EXPECT_EQ(status->dwLineFeatures, 3u);
  EXPECT_EQ(status->dwDevStatusFlags, 5u);
}

// entrySize is the 24 bytes of a LINEFORWARD plus the destination in 16-bit characters with its
// terminator: "1234" gives 24 + 5 x 2 = 34. A size of 0 means that no entry is expected.
struct ForwardCase {
  const char* destination;
  DWORD doNotDisturb, forwardState;
  DWORD entrySize, mode;
};

// Do-not-disturb alone yields an unconditional entry without a destination. Together with a
// forwarding it adds no second entry, and the forwarding's mode stays. A forward state without a
// destination or do-not-disturb yields nothing.
TEST_F(LineStatusTest, ForwardingAndDoNotDisturbAreOneForwardEntry) {
  const ForwardCase cases[] = {
      {"", 1, 0, 24, LINEFORWARDMODE_UNCOND},  // forwarding to nowhere
      {"1234", 0, LINEFORWARDMODE_UNCONDINTERNAL, 34, LINEFORWARDMODE_UNCONDINTERNAL},
      {"1234", 1, LINEFORWARDMODE_UNCOND, 34, LINEFORWARDMODE_UNCOND},
      {"", 0, LINEFORWARDMODE_UNCOND, 0, 0},
  };
  for (const ForwardCase& c : cases) {
    SCOPED_TRACE(std::string(c.destination) + " dnd " + std::to_string(c.doNotDisturb));
    line().szForwardDestination.Assign(c.destination);
    line().bDoNotDisturb = c.doNotDisturb;
    line().dwForwardState = c.forwardState;
    LONG result = 1;
    const auto bytes = AddressStatus(1024, &result);
    ASSERT_EQ(result, 0);
    const auto* status = reinterpret_cast<const LINEADDRESSSTATUS*>(bytes.data());
    // 68 is the fixed part of 64 plus the 4-byte device-specific word, so "1234" needs 68 + 34 =
    // 102.
    EXPECT_EQ(status->dwNeededSize, 68 + c.entrySize);
    EXPECT_EQ(status->dwUsedSize, 68 + c.entrySize);
    // Without an entry even the number of entries is left unwritten, so a reader of this field
    // cannot count on a 0 there.
    if (c.entrySize == 0) {
      EXPECT_EQ(status->dwForwardNumEntries, 0xEEEEEEEEu);
      continue;
    }
    EXPECT_EQ(status->dwForwardNumEntries, 1u);
    EXPECT_EQ(status->dwForwardSize, c.entrySize);
    ASSERT_EQ(status->dwForwardOffset, 64u);
    LINEFORWARD entry;
    std::memcpy(&entry, &bytes[64], sizeof entry);
    EXPECT_EQ(entry.dwForwardMode, c.mode);
    EXPECT_EQ(entry.dwCallerAddressSize, 0u);
    EXPECT_EQ(entry.dwDestCountryCode, 0u);
    EXPECT_EQ(entry.dwDestAddressSize, c.entrySize - 24);
    // The offset counts from the start of the whole status and not from the entry: 64 + 24 = 88.
    // Without a destination the offset is left unchecked.
    if (entry.dwDestAddressSize != 0) {
      EXPECT_EQ(entry.dwDestAddressOffset, 88u);
      EXPECT_EQ(Wide(bytes, 88, entry.dwDestAddressSize), std::u16string(u"1234\0", 5));
    }
  }
}

// 101 bytes would hold the entry, as 64 + 34 = 98, but the 3 left are too few for the 4-byte word.
// The entry is then dropped as a whole, and the word follows the fixed part at once: 64 + 4 = 68
// used out of 102 needed.
TEST_F(LineStatusTest, TheForwardEntryNeedsRoomForTheDeviceSpecificWordToo) {
  line().szForwardDestination.Assign("1234");
  LONG result = 1;
  auto bytes = AddressStatus(64 + 34 + 3, &result);
  auto* status = reinterpret_cast<const LINEADDRESSSTATUS*>(bytes.data());
  EXPECT_EQ(status->dwNeededSize, 102u);
  // The word goes in where the entry would have been.
  EXPECT_EQ(status->dwUsedSize, 68u);
  EXPECT_EQ(status->dwForwardSize, 0xEEEEEEEEu);
  EXPECT_EQ(status->dwDevSpecificOffset, 64u);
  // Address 0 is the one the other queries use; asking for address 1 is an error.
  EXPECT_EQ(
      TSPI_lineGetAddressStatus(hdLine(), 1, reinterpret_cast<LINEADDRESSSTATUS*>(bytes.data())),
      LINEERR_INVALADDRESSID);
}

// consultCall and confCall are call slots of the line or kNoCall. The last three fields are the
// expected mode and the two feature words.
struct FeatureCase {
  DWORD state;
  LONG consultCall, confCall;
  DWORD answerNotPossible, enteringDistribution;
  DWORD mode, features, features2;
};

// Call features depend on more than the call's own state: the line's consultation and conference
// slots add or exchange bits.
TEST_F(LineStatusTest, CallFeaturesFollowTheStateAndTheLinesConsultationAndConference) {
  // Differs from the slots 9 and 11 in the table, so the row whose conference slot is k is the one
  // where the queried call itself controls the conference.
  constexpr DWORD k = 5;
  // Rows of one state are best read as pairs. For OFFERING the two flags together remove ANSWER
  // 0x4 and REDIRECT 0x20000. For RINGBACK a consultation call adds COMPLETETRANSF 0x20 and
  // SWAPHOLD 0x4000000. For CONNECTED the conference controller has PREPAREADDCONF 0x10000 in
  // place of SETUPCONF 0x1000000. The bits 0xA0000000 are in each row but the free slot's.
  const FeatureCase cases[] = {
      {LINECALLSTATE_OFFERING, kNoCall, kNoCall, 0, 0, 0x3, 0xA0020084, 0},
      {LINECALLSTATE_OFFERING, kNoCall, kNoCall, 1, 1, 0x3, 0xA0000080, 0},
      {LINECALLSTATE_DIALTONE, kNoCall, kNoCall, 0, 0, 0x20, 0xA00000C0, 0},
      {LINECALLSTATE_RINGBACK, kNoCall, kNoCall, 0, 0, 0, 0xA0000080, 0},
      {LINECALLSTATE_RINGBACK, 9, kNoCall, 0, 0, 0, 0xA40000A0, 0x40},
      {LINECALLSTATE_BUSY, kNoCall, kNoCall, 0, 0, 8, 0xA0000080, 0},
      {LINECALLSTATE_CONNECTED, kNoCall, kNoCall, 0, 0, 0x3, 0xA3000A88, 2},  // SETUPCONF
      {LINECALLSTATE_CONNECTED, kNoCall, k, 0, 0, 0x3, 0xA2010A88, 2},        // the controller
      {LINECALLSTATE_CONNECTED, 9, 11, 0, 0, 0x3, 0xA6000AAA, 0xC2},          // ADDTOCONF
      {LINECALLSTATE_ONHOLDPENDTRANSFER, kNoCall, kNoCall, 0, 0, 0, 0xA4000020, 0xC0},
      {LINECALLSTATE_CONFERENCED, kNoCall, kNoCall, 0, 0, 0, 0xA0040000, 0},
      {LINECALLSTATE_DISCONNECTED, kNoCall, kNoCall, 0, 0, 0x3, 0xA0000000, 0},
      {LINECALLSTATE_IDLE, kNoCall, kNoCall, 0, 0, 0, 0xA0000000, 0},
      {kFreeCallSlot, kNoCall, kNoCall, 0, 0, 0, 0, 0},
  };
  for (const FeatureCase& c : cases) {
    SCOPED_TRACE(c.state);
    const HDRVCALL hdCall = Call(k, c.state);
    // The same stored mode for each row shows where it is passed on: offering, connected and
    // disconnected report 0x3. Dial tone and busy report values of their own, 0x20 and 8, and the
    // other states 0.
    line().dwCallStateMode[k] = 0x3;
    line().ConsultCall = c.consultCall;
    line().ConfCall = c.confCall;
    line().bAnswerNotPossible[k] = c.answerNotPossible;
    line().bEnteringDistributionOnUCD[k] = c.enteringDistribution;
    LONG result = 1;
    const LINECALLSTATUS status = CallStatus(hdCall, &result);
    ASSERT_EQ(result, 0);
    // A free slot still has a valid handle: the call succeeds, with the state unknown and no
    // features.
    EXPECT_EQ(status.dwCallState, c.state == kFreeCallSlot ? LINECALLSTATE_UNKNOWN : c.state);
    EXPECT_EQ(status.dwCallStateMode, c.mode);
    EXPECT_EQ(status.dwCallFeatures, c.features);
    EXPECT_EQ(status.dwCallFeatures2, c.features2);
    EXPECT_EQ(status.dwNeededSize, 56u);
  }
  LONG result = 0;
  // One past the last slot's handle is the nearest wrong value, so this checks the upper bound of
  // the handle range.
  CallStatus(reinterpret_cast<HDRVCALL>(&line().htCall[MAX_CALLS - 1] + 1), &result);
  EXPECT_EQ(result, LINEERR_INVALCALLHANDLE);
}

// In the N<...> form the number behind the bracket goes into the top byte and the one inside into
// the low 24 bits; what follows the slash has no effect. 16777217 is 2^24 + 1, so 1 is left of it.
// In the plain form other characters are skipped, which makes 0 of "abc", while an empty trunk
// gives 0xFFFFFFFF.
TEST(TrunkNumberTest, SfrPlainEmptyAndOverlongTrunks) {
  EXPECT_EQ(TrunkNumberOf("N<4711>12/305"), (12u << 24) + 4711u);
  EXPECT_EQ(TrunkNumberOf("N<16777217>1"), (1u << 24) + 1u);  // the DN keeps its low 24 bits
  EXPECT_EQ(TrunkNumberOf("7801"), 7801u);
  EXPECT_EQ(TrunkNumberOf("78-01"), 7801u);
  EXPECT_EQ(TrunkNumberOf("abc"), 0u);
  EXPECT_EQ(TrunkNumberOf(""), 0xFFFFFFFFu);
  EXPECT_EQ(TrunkNumberOf("99999999999"), static_cast<DWORD>(99999999999ull));  // wraps
}

// Caller and trunk are both 7801, so the caller is withheld. It is then reported as unknown with a
// size of 2, the bare terminator.
TEST_F(LineStatusTest, CallInformationReportsThePartiesAndHidesACallerThatIsTheTrunk) {
  constexpr DWORD k = 3;
  const HDRVCALL hdCall = Call(k, LINECALLSTATE_CONNECTED);
  line().CDPN[k].Assign("100");
  line().CGPN[k].Assign("7801");
  line().szTrunk[k].Assign("7801");
  line().RDPN[k].Assign("555");
  line().dwOrigin[k] = LINECALLORIGIN_EXTERNAL;
  line().szChargeInfo[k].Assign("007");
  line().dwAppSpecific[k] = 42;
  // The first byte is the high one, so the two bytes read as 0x0102. With no other call involved,
  // the related call ID is the same.
  line().CallID[k].Assign("\x01\x02", 2);
  LONG result = 1;
  const auto bytes = CallInfo(hdCall, &result);
  ASSERT_EQ(result, 0);
  const auto* info = reinterpret_cast<const LINECALLINFO*>(bytes.data());
  EXPECT_EQ(info->dwLineDeviceID, 0u);
  EXPECT_EQ(info->dwCallID, 0x0102u);
  EXPECT_EQ(info->dwRelatedCallID, 0x0102u);
  EXPECT_EQ(info->dwAppSpecific, 42u);
  EXPECT_EQ(info->dwReason, LINECALLREASON_DIRECT);
  EXPECT_EQ(info->dwOrigin, LINECALLORIGIN_EXTERNAL);
  EXPECT_EQ(info->dwTrunk, 7801u);
  EXPECT_EQ(info->dwCallParamFlags, 0x8Eu);
  // This is the mask of the sixteen TAPI call states without 0x4, the accepted state.
  EXPECT_EQ(info->dwCallStates, 0xFFFBu);
  EXPECT_EQ(info->dwCallerIDFlags, LINECALLPARTYID_UNKNOWN);
  EXPECT_EQ(info->dwCallerIDSize, 2u);
  EXPECT_EQ(info->dwCalledIDFlags, LINECALLPARTYID_ADDRESS);
  EXPECT_EQ(Wide(bytes, info->dwCalledIDOffset, info->dwCalledIDSize), std::u16string(u"100\0", 4));
  EXPECT_EQ(info->dwConnectedIDFlags, LINECALLPARTYID_UNKNOWN);
  EXPECT_EQ(info->dwRedirectionIDFlags, LINECALLPARTYID_ADDRESS);
  // An external call shows the caller first; hidden, the redirection comes next.
  EXPECT_EQ(Wide(bytes, info->dwDisplayableAddressOffset, info->dwDisplayableAddressSize),
            std::u16string(u"555\0", 4));
  // Charging information stays in single bytes, unlike the addresses: "007" and its terminator
  // take 4.
  ASSERT_EQ(info->dwChargingInfoSize, 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[info->dwChargingInfoOffset]), "007");
  // Displayable 8, called 8, caller 2, connected 2, redirection 8, redirecting 2, charge 4.
  EXPECT_EQ(info->dwNeededSize, 324u + 34u);
  // With 4096 bytes offered each part fits, so used and needed size agree at 358.
  EXPECT_EQ(info->dwUsedSize, info->dwNeededSize);
  EXPECT_EQ(info->dwCallDataSize, 0xEEEEEEEEu);
}

// A callerSize of 10 is "7801" with its terminator in 16-bit characters; 2 is the terminator
// alone, the caller being hidden.
struct SuppressionCase {
  DWORD system;
  const char* calling;
  const char* trunk;
  bool configuredTrunk;  // node type 3: the lookup knows the calling number as a trunk
  DWORD callerFlags, callerSize;
};

// Node types 1, 2 and 4 compare the caller with the call's own trunk text. Node type 3 asks the
// configuration whether the number is a trunk, so there an empty trunk text can still hide the
// caller and an equal one does not.
TEST_F(LineStatusTest, ACallerThatIsATrunksNumberIsHiddenByNodeType) {
  const SuppressionCase cases[] = {
      {1, "7801", "7801", false, LINECALLPARTYID_UNKNOWN, 2},
      {2, "7801", "7801", false, LINECALLPARTYID_UNKNOWN, 2},
      {4, "7801", "7801", false, LINECALLPARTYID_UNKNOWN, 2},
      {2, "7801", "7802", false, LINECALLPARTYID_ADDRESS, 10},
      {3, "7801", "", true, LINECALLPARTYID_UNKNOWN, 2},
      {3, "7801", "7801", false, LINECALLPARTYID_ADDRESS, 10},  // the call's own trunk is no rule
  };
  Core().XeltCfg.dwNumNodes = 1;
  Core().XeltCfg.node_id[0].nVNodeID = 10;
  Core().StationSwitchID[0] = 0;
  ASSERT_TRUE(ConfigClient().ConfigNotificationClient.GetInstance());
  const HDRVCALL hdCall = Call(4, LINECALLSTATE_OFFERING);
  for (const SuppressionCase& c : cases) {
    SCOPED_TRACE("node type " + std::to_string(c.system) + " trunk " + c.trunk);
    Core().XeltCfg.dwSystem = c.system;
    // Without this the trunk known from the fifth row would still be found in the sixth, which
    // expects the caller to be shown.
    testing::StoreSeams().nodeOf.clear();
    if (c.configuredTrunk) testing::StoreSeams().nodeOf["Trunk 7801 0 0"] = 10;
    line().CGPN[4].Assign(c.calling);
    line().szTrunk[4].Assign(c.trunk);
    LONG result = 1;
    const auto bytes = CallInfo(hdCall, &result);
    ASSERT_EQ(result, 0);
    const auto* info = reinterpret_cast<const LINECALLINFO*>(bytes.data());
    EXPECT_EQ(info->dwCallerIDFlags, c.callerFlags);
    EXPECT_EQ(info->dwCallerIDSize, c.callerSize);
  }
  testing::StoreSeams().nodeOf.clear();
}

// Of 340 bytes, 16 are left behind the fixed 324. The displayable address brings it to 336; the
// called ID would need 12 more and is skipped. Caller and connected ID, 2 each, fill it to 340,
// and the redirection ID no longer fits. A part that does not fit thus does not stop the smaller
// ones after it, and the needed size counts it all the same.
TEST_F(LineStatusTest, CallInformationOfTheConferenceAndWithTooLittleRoom) {
  constexpr DWORD k = 2;
  const HDRVCALL hdCall = Call(k, LINECALLSTATE_CONNECTED);
  // Being the line's conference call is enough for the origin; the test sets no dwOrigin.
  line().ConfCall = k;
  line().dwReason[k] = LINECALLREASON_TRANSFER;
  // Six characters with the terminator make 12 bytes. With no caller set, the called number also
  // serves as the displayable address, so it is counted twice.
  line().CDPN[k].Assign("12345");
  LONG result = 1;
  const auto bytes = CallInfo(hdCall, &result, 340);
  ASSERT_EQ(result, 0);
  const auto* info = reinterpret_cast<const LINECALLINFO*>(bytes.data());
  EXPECT_EQ(info->dwOrigin, LINECALLORIGIN_CONFERENCE);
  EXPECT_EQ(info->dwReason, LINECALLREASON_TRANSFER);
  EXPECT_EQ(info->dwTrunk, 0xFFFFFFFFu);
  // The displayable address (12) fits, the called id (12) no longer; the next two do.
  EXPECT_EQ(info->dwDisplayableAddressSize, 12u);
  EXPECT_EQ(info->dwCalledIDFlags, LINECALLPARTYID_UNAVAIL);
  EXPECT_EQ(info->dwCallerIDFlags, LINECALLPARTYID_UNKNOWN);
  EXPECT_EQ(info->dwConnectedIDFlags, LINECALLPARTYID_UNKNOWN);
  EXPECT_EQ(info->dwRedirectionIDFlags, LINECALLPARTYID_UNAVAIL);
  EXPECT_EQ(info->dwNeededSize, 324u + 12 + 12 + 2 + 2 + 2 + 2 + 1);
  EXPECT_EQ(info->dwUsedSize, 340u);
}

TEST_F(LineStatusTest, TheAppSpecificValueIsStoredAndReported) {
  const HDRVCALL hdCall = Call(1, LINECALLSTATE_CONNECTED);
  EXPECT_EQ(TSPI_lineSetAppSpecific(hdCall, 0xABCD), 0);
  EXPECT_EQ(line().dwAppSpecific[1], 0xABCDu);
  // Storing the value also tells the host once that the call's information changed.
  EXPECT_EQ(DeviceEvents(), (std::vector<std::string>{"LINE_CALLINFO(line 0,20)"}));
  EXPECT_EQ(TSPI_lineSetAppSpecific(nullptr, 1), LINEERR_INVALCALLHANDLE);
  DWORD address = 7;
  // Slot 150 of the second line got no call, and its handle still works. The 7 set before makes
  // sure that the 0 was written by the call.
  EXPECT_EQ(TSPI_lineGetCallAddressID(HdCallOf(line(1), 150), &address), 0);
  EXPECT_EQ(address, 0u);
  // A wrong handle gives LINEERR_OPERATIONFAILED here, where lineSetAppSpecific answers
  // LINEERR_INVALCALLHANDLE.
  EXPECT_EQ(TSPI_lineGetCallAddressID(reinterpret_cast<HDRVCALL>(0x8), &address),
            LINEERR_OPERATIONFAILED);
}

}  // namespace
}  // namespace korvane::provider
