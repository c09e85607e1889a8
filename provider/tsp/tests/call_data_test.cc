// Call data: stored by the call's key for every line that sees the call, replaced, removed,
// refused beyond 64 KiB, and reported through the call information of another line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/provider/call_data_list.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using namespace tapi;

class CallDataTest : public TspTest {
 protected:
  CallDataTest() {
    ConfigureStations(3);
    EXPECT_EQ(InitProvider(3), 0);
    for (DWORD i = 0; i < 3; ++i) {
      OpenLine(i);
      for (DWORD k = 0; k < MAX_CALLS; ++k) ResetCallSlot(*Core().LineTable[i], k);
    }
    // The same call on lines 0 and 2, another on line 1.
    GiveCall(0, 4, "\x07", "\xAA\xBB");
    GiveCall(2, 9, "\x07", "\xAA\xBB");
    GiveCall(1, 0, "\x08", "");
  }
  // The records hang on the core state and not on a line, so they are removed here, or the next
  // case could find them.
  ~CallDataTest() override { Core().globalcall_clist_all_nodes.clear(); }

  // Ids are passed as C strings, so a zero byte would cut them short; an empty linkage stands for
  // a call without one.
  static void GiveCall(DWORD i, DWORD k, const char* callId, const char* linkage) {
    Core().LineTable[i]->dwCallState[k] = LINECALLSTATE_CONNECTED;
    Core().LineTable[i]->CallID[k].Assign(callId, std::strlen(callId));
    Core().LineTable[i]->CallLinkageID[k].Assign(linkage, std::strlen(linkage));
  }
  static HDRVCALL Handle(DWORD i, DWORD k) { return HdCallOf(*Core().LineTable[i], k); }

  static std::vector<unsigned char> CallDataOf(DWORD i, DWORD k) {
    // Leaves room for the largest call data, 65536 bytes, and 4464 more for the other variable
    // parts.
    std::vector<unsigned char> bytes(sizeof(LINECALLINFO) + 70000, 0);
    auto* info = reinterpret_cast<LINECALLINFO*>(bytes.data());
    // Has to be set before the call, since the provider learns the size of the buffer from it.
    info->dwTotalSize = static_cast<DWORD>(bytes.size());
    EXPECT_EQ(TSPI_lineGetCallInfo(Handle(i, k), info), 0);
    if (info->dwCallDataSize == 0) return {};
    // The offset counts from the start of the structure, which is also the start of the buffer.
    return {bytes.begin() + info->dwCallDataOffset,
            bytes.begin() + info->dwCallDataOffset + info->dwCallDataSize};
  }
};

TEST_F(CallDataTest, DataSetOnOneLineIsReportedOnEveryLineOfTheCall) {
  const std::vector<unsigned char> data = {1, 2, 3};
  auto copy = data;
  EXPECT_EQ(TSPI_lineSetCallData(71, Handle(0, 4), copy.data(), 3), 71);
  // The completion is there as soon as the function returns: no unit has to go to the PBX and
  // back.
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{71, 0}}));
  EXPECT_EQ(DeviceEvents(), (std::vector<std::string>{"LINE_CALLINFO(line 0,40000000)",
                                                      "LINE_CALLINFO(line 2,40000000)"}));
  EXPECT_EQ(CallDataOf(2, 9), data);
  EXPECT_TRUE(CallDataOf(1, 0).empty());
  // Setting it again replaces the record.
  unsigned char other = 9;
  EXPECT_EQ(TSPI_lineSetCallData(72, Handle(2, 9), &other, 1), 72);
  EXPECT_EQ(Core().globalcall_clist_all_nodes.size(), 1u);
  EXPECT_EQ(CallDataOf(0, 4), std::vector<unsigned char>{9});
}

TEST_F(CallDataTest, SixtyFourKilobytesAreStoredOneMoreIsRefusedAndSizeZeroRemoves) {
  std::vector<unsigned char> data(kMaxCallDataSize + 1, 0x5A);
  // 65537 bytes are refused by the return value and leave no record; 65536 are stored in full.
  EXPECT_EQ(TSPI_lineSetCallData(1, Handle(1, 0), data.data(), kMaxCallDataSize + 1),
            LINEERR_NOMEM);
  EXPECT_TRUE(Core().globalcall_clist_all_nodes.empty());
  EXPECT_EQ(TSPI_lineSetCallData(2, Handle(1, 0), data.data(), kMaxCallDataSize), 2);
  ASSERT_EQ(Core().globalcall_clist_all_nodes.size(), 1u);
  EXPECT_EQ(Core().globalcall_clist_all_nodes.front().dwCallDataSize, kMaxCallDataSize);
  EXPECT_EQ(Core().globalcall_clist_all_nodes.front().bValidCallData, 1u);
  // Without a linkage id the call id is the key.
  EXPECT_EQ(Core().globalcall_clist_all_nodes.front().CallLinkageID.size(), 1u);
  EXPECT_EQ(CallDataOf(1, 0).size(), kMaxCallDataSize);
  // Cleared so that the comparisons below see only what the removal reports.
  Completions().clear();
  DeviceEvents().clear();
  // Size 0 removes the record and needs no data, so null is accepted here; null with size 5 is an
  // invalid parameter. The removal is reported to the line like any other change.
  EXPECT_EQ(TSPI_lineSetCallData(3, Handle(1, 0), nullptr, 0), 3);
  EXPECT_TRUE(Core().globalcall_clist_all_nodes.empty());
  EXPECT_EQ(DeviceEvents(), (std::vector<std::string>{"LINE_CALLINFO(line 1,40000000)"}));
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{3, 0}}));
  EXPECT_EQ(TSPI_lineSetCallData(4, Handle(1, 0), nullptr, 5), LINEERR_INVALPARAM);
  EXPECT_EQ(TSPI_lineSetCallData(5, nullptr, data.data(), 5), LINEERR_INVALCALLHANDLE);
}

}  // namespace
}  // namespace korvane::provider
