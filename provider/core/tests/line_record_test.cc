// The records of open lines and phones: their values at open, the handles that name them,
// their release and their dump.
#include <gtest/gtest.h>

#include <memory>

#include "korvane/provider/call_slot_dump.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "provider_core_fixture.h"

namespace korvane::provider {
namespace {

class LineRecordTest : public ProviderCoreTest {
 protected:
  // A record as a previous open could have left it, before InitLineStructure.
  static std::unique_ptr<LINE_STRUCTURE> UsedRecord() {
    // Each value set here differs from its fresh value, so a field that InitLineStructure forgets
    // shows up in the test below.
    auto line = std::make_unique<LINE_STRUCTURE>();
    line->dwCallState[7] = 4;
    line->htCall[7] = reinterpret_cast<tapi::HTAPICALL>(0x1000);
    line->CDPN[7].Assign("4711");
    line->CallID[7].Assign("\x01\x02", 2);
    line->aszMULAPconnectionList[7][3].Assign("12");
    line->MonitorFilter[0] = 99;
    line->ActiveCall = 7;
    line->CONNECTION_CLIST.emplace_back();
    return line;
  }
};

// All call slots get the same fresh state, though only slot 7 was used before. ActiveCall starts
// at 0, which is a real slot, while the consultation and conference fields start at -1 and name
// none.
TEST_F(LineRecordTest, AFreshLineHasEveryCallSlotFree) {
  SetStations({"1234"});
  // The clock is set past 32 bits: 0x100000042 keeps only its low half, 0x42, in the slots' tick
  // counts.
  clock_.SetSteadyMilliseconds(0x1'0000'0042);
  auto line = UsedRecord();
  InitLineStructure(*line, 0);

  for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) {
    SCOPED_TRACE(iCall);
    EXPECT_EQ(line->dwCallState[iCall], kFreeCallSlot);
    EXPECT_EQ(line->dwOrigin[iCall], 0x10u);
    EXPECT_EQ(line->htCall[iCall], nullptr);
    EXPECT_TRUE(line->CDPN[iCall].empty());
    EXPECT_TRUE(line->CallID[iCall].empty());
    EXPECT_TRUE(line->aszMULAPconnectionList[iCall][3].empty());
    EXPECT_EQ(line->dwNewCallTickCount[iCall], 0x42u);  // the 32-bit tick count
    EXPECT_EQ(line->tStateEntryTime[iCall], clock_.UtcTime());
  }
  EXPECT_EQ(line->ActiveCall, 0);
  EXPECT_EQ(line->ConsultCall, -1);
  EXPECT_EQ(line->ConfCall, -1);
  EXPECT_EQ(line->ConfMembers, (std::array<LONG, 4>{-1, -1, -1, -1}));
  // The whole filter is compared, so the old 99 at index 0 must be gone and the nonzero values
  // must be at indexes 3, 4 and 9.
  const std::array<DWORD, 13> filter{0, 0, 0, 212, 6144, 0, 0, 0, 0, 112, 0, 0, 0};
  EXPECT_EQ(line->MonitorFilter, filter);
  EXPECT_EQ(line->DialParams.dwDialPause, 2000u);
  EXPECT_EQ(line->DialParams.dwDialSpeed, 95u);
  EXPECT_EQ(line->DialParams.dwDigitDuration, 95u);
  EXPECT_EQ(line->DialParams.dwWaitForDialtone, 60000u);
  EXPECT_TRUE(line->CONNECTION_CLIST.empty());
  EXPECT_NE(TraceText().find("new CONNECTION_CLIST (1), iLine = 0"), std::string::npos);
}

// A call handle is the address of one element of the line's htCall array, so it stays valid only
// as long as the record is neither moved nor freed. CallSlotOf turns it back into an index and
// answers MAX_CALLS for a handle of another line, for null and for an address that is not the
// start of an element. Callers must check for that value before indexing.
TEST_F(LineRecordTest, CallHandlesAreTheAddressesOfTheSlotsHtCall) {
  auto line = std::make_unique<LINE_STRUCTURE>();
  auto other = std::make_unique<LINE_STRUCTURE>();
  const tapi::HDRVCALL hdCall = HdCallOf(*line, 151);
  EXPECT_EQ(CallSlotOf(*line, hdCall), 151u);
  EXPECT_EQ(CallSlotOf(*line, HdCallOf(*line, 0)), 0u);
  EXPECT_EQ(CallSlotOf(*other, hdCall), MAX_CALLS);
  // One octet below slot 151 is still inside the array, so a range check alone would accept it;
  // the address must also fall on an element.
  const auto inside = reinterpret_cast<tapi::HDRVCALL>(reinterpret_cast<char*>(hdCall) - 1);
  EXPECT_EQ(CallSlotOf(*line, inside), MAX_CALLS);
  EXPECT_EQ(CallSlotOf(*line, nullptr), MAX_CALLS);
  EXPECT_EQ(reinterpret_cast<LINE_STRUCTURE*>(HdLineOf(line.get())), line.get());
}

TEST_F(LineRecordTest, FreeingALineTracesEachSavedConnection) {
  auto line = std::make_unique<LINE_STRUCTURE>();
  line->CONNECTION_CLIST.emplace_back().CDPN.Assign("111");
  line->CONNECTION_CLIST.emplace_back().CDPN.Assign("222");
  // The record is handed over with its ownership, so line is empty after this and must not be
  // used.
  FreeLineStructure(std::move(line));
  const std::string trace = TraceText();
  const std::size_t second = trace.find("CDPN = \"222\"");
  const std::size_t first = trace.find("CDPN = \"111\"");
  ASSERT_NE(second, std::string::npos) << trace;
  ASSERT_NE(first, std::string::npos);
  // Connections are removed from the end of the list, so 222, added last, is traced first.
  EXPECT_LT(second, first);  // from the tail
  EXPECT_NE(
      trace.find("FreeLineStructure, !CONNECTION_CLIST.IsEmpty => CONNECTION_CLIST.RemoveTail"),
      std::string::npos);
}

// Numbers appear in hexadecimal with the decimal value in brackets. The call id 00 2A gives the
// local call id 42, by the same reading of octets that callID2dw uses.
TEST_F(LineRecordTest, DumpOfACallSlot) {
  SetStations({"1234"});
  Core().LineDeviceID[0] = 17;
  Core().LineTable[0] = std::make_unique<LINE_STRUCTURE>();
  InitLineStructure(*Core().LineTable[0], 0);
  Core().LineTable[0]->dwCallState[5] = 0x100;
  Core().LineTable[0]->CGPN[5].Assign("0815");
  // The length is passed because the first octet is zero and would otherwise look like the end of
  // the text.
  Core().LineTable[0]->CallID[5].Assign("\x00\x2A", 2);

  std::string text;
  Dump_call_slot_entry(text, 0, 5);
  EXPECT_NE(text.find("iCall = 00000005H (5)"), std::string::npos) << text;
  EXPECT_NE(text.find("DeviceID = \"1234\""), std::string::npos);
  EXPECT_NE(text.find("dwDeviceID = 00000011H (17)"), std::string::npos);
  EXPECT_NE(text.find("localCallID = 0000002AH (42)"), std::string::npos);
  EXPECT_NE(text.find("dwCallState = 00000100H (256)"), std::string::npos);
  EXPECT_NE(text.find("CGPN = \"0815\""), std::string::npos);
  EXPECT_NE(text.find("ConsultCall = FFFFFFFFH (-1)"), std::string::npos);
}

// The dump clears the caller's text before it can fail, so "old" is gone even when nothing is
// written. The three refusals are a station whose line is not open, a slot number equal to
// MAX_CALLS on an open line, and a station without a record.
TEST_F(LineRecordTest, DumpRefusesSlotsItCannotRead) {
  SetStations({"1234"});
  std::string text = "old";
  Dump_call_slot_entry(text, 0, 0);  // line not open
  EXPECT_TRUE(text.empty());
  Core().LineTable[0] = std::make_unique<LINE_STRUCTURE>();
  Dump_call_slot_entry(text, 0, MAX_CALLS);
  Dump_call_slot_entry(text, 1, 0);
  EXPECT_TRUE(text.empty());
  EXPECT_NE(TraceText().find("Xelt_3rd: ERROR, Dump_call_slot_entry, iCall >= MAX_CALLS,1\n"),
            std::string::npos);
}

// The dump still goes through when the station has no valid switch. Both fields have all 32 bits
// set, but the node is printed signed, as -1, and the switch unsigned, as 4294967295. Exactly one
// event 1006 is written for the whole dump.
TEST_F(LineRecordTest, DumpOfAStationWithoutSwitchReportsItAndNamesNoNode) {
  SetStations({"1234"});
  Core().XeltCfg.dwSystem = 5;
  Core().XeltCfg.dwNumNodes = 1;
  Core().StationSwitchID[0] = kNoSwitch;
  Core().LineTable[0] = std::make_unique<LINE_STRUCTURE>();
  std::string text;
  Dump_call_slot_entry(text, 0, 0);
  EXPECT_NE(text.find("nVNodeID = FFFFFFFFH (-1)"), std::string::npos) << text;
  EXPECT_NE(text.find("dwSwitchID = FFFFFFFFH (4294967295)"), std::string::npos);
  ASSERT_EQ(events_.Records().size(), 1u);
  EXPECT_EQ(events_.Records()[0].event_id, 1006u);
}

// Button 20 is given old contents first, so the loop shows that every button is reset and not only
// the first ones.
TEST(PhoneRecordTest, AFreshPhone) {
  auto phone = std::make_unique<PHONE_STRUCTURE>();
  phone->Buttons[20].dwFunction = 0x40000001;
  phone->Buttons[20].szText.Assign("key");
  InitPhoneStructure(*phone);
  // A fresh display is full of spaces rather than empty; its length is one less than the buffer
  // because the terminator takes the last place.
  EXPECT_EQ(phone->szDisplay.View(), std::string(kPhoneDisplaySize - 1, ' '));
  EXPECT_EQ(phone->dwHandsetHookSwitchMode, 0x10u);
  EXPECT_EQ(phone->dwHeadsetHookSwitchMode, 0x10u);
  EXPECT_EQ(phone->dwSpeakerHookSwitchMode, 0x10u);
  for (const PHONE_BUTTON_ENTRY& button : phone->Buttons) {
    EXPECT_EQ(button.dwFunction, 0u);
    EXPECT_TRUE(button.szText.empty());
    EXPECT_EQ(button.dwMode, 1u);
  }
}

}  // namespace
}  // namespace korvane::provider
