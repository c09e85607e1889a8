// The store flattened into the configuration record, and the checks of a record from outside.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "korvane/provider_config/olm_reg.h"
#include "korvane/provider_config/snapshot_check.h"
#include "korvane/provider_config/snapshot_text.h"
#include "korvane/testing/case_name.h"
#include "store_fixture.h"

namespace korvane::provider {
namespace {

const unsigned char* BytesOf(const XELT_CFG_t& cfg) {
  return reinterpret_cast<const unsigned char*>(&cfg);
}

// Copied with memcpy because the record is read at a raw byte offset, where a cast to a DWORD
// pointer would break the aliasing rules.
std::uint32_t DwordAt(const XELT_CFG_t& cfg, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, BytesOf(cfg) + offset, sizeof value);
  return value;
}

// Reads up to the first NUL, so it relies on the field being terminated. ReadSnapshotText is the
// reader that stops at the field's end.
std::string TextAt(const XELT_CFG_t& cfg, std::size_t offset) {
  return reinterpret_cast<const char*>(BytesOf(cfg) + offset);
}

// An unused node has number -1, not 0, because 0 can be a real node number, as in the case with 65
// nodes below.
void ExpectEmptyNodesFrom(const XELT_CFG_t& cfg, std::size_t first) {
  for (std::size_t i = first; i < kMaxNodes; ++i) {
    EXPECT_EQ(cfg.node_id[i].nVNodeID, -1) << i;
    EXPECT_EQ(cfg.node_id[i].dwIPAddress, 0u) << i;
    EXPECT_EQ(cfg.node_id[i].dwIPPort, 0u) << i;
  }
}

// Address and port are derived from the number, so a mixed-up node is easy to spot: node 2 has
// 0x0A000002 and 7002.
std::unique_ptr<CNodeIDInfo> Node(std::int32_t number, std::string_view boxName) {
  auto node = std::make_unique<CNodeIDInfo>();
  node->nVNodeID = number;
  node->m_dwIPAddress = 0x0A000000u + static_cast<std::uint32_t>(number);
  node->m_iIPPort = 7000 + number;
  node->m_strBoxName = boxName;
  node->m_strCurrencyType = "EUR";
  return node;
}

class SnapshotTest : public StoreTest {};

// The offsets are literals on purpose: a field that is added, removed or resized moves those
// behind it and fails here, even if code using the field names still compiles.
TEST_F(SnapshotTest, ADefaultStoreHoldsItsDefaultsAtTheirOffsets) {
  const CXeltReg store;
  const auto cfg = SnapshotOf(store);
  EXPECT_EQ(TextAt(*cfg, 270012), "891");
  EXPECT_EQ(DwordAt(*cfg, 270028), 10u);
  // The default is the loopback address 0x7F000001 as a number, stored low byte first, so the 0x7F
  // comes last.
  EXPECT_EQ(std::vector<unsigned char>(BytesOf(*cfg) + 270152, BytesOf(*cfg) + 270156),
            (std::vector<unsigned char>{0x01, 0x00, 0x00, 0x7F}));
  EXPECT_EQ(DwordAt(*cfg, 270156), 7001u);
  EXPECT_EQ(TextAt(*cfg, 270172), "AMHOST");
  // The AMHOST login defaults to the CSTA password of the default logins; the phase II
  // password has none.
  EXPECT_EQ(TextAt(*cfg, 270160), "52419");
  EXPECT_EQ(cfg->byPassWordLength, 0);
  EXPECT_EQ(TextAt(*cfg, 270045), "");
  EXPECT_EQ(cfg->dwSystem, 3u);
  EXPECT_EQ(cfg->dwTransmissionInterval, 50u);
  EXPECT_EQ(TextAt(*cfg, 270068), "7801");
  EXPECT_EQ(TextAt(*cfg, 270081), "7920");
  EXPECT_EQ(cfg->dwEstablishCSTAMode, 2u);
  EXPECT_EQ(cfg->dwAsn1QueueMaxInvokePercentage, 90u);
  EXPECT_EQ(cfg->dwInitialPhoneQueryTimeoutTickcountMulti, 3u);
}

TEST_F(SnapshotTest, TwoFillsOfOneStateAreEqualByteForByte) {
  CXeltReg store;
  store.m_iSystem = 5;
  store.AddStationEntry(StationEntry("", "", true));
  store.AddStationEntry(StationEntry("100", "Front desk"));
  store.AddNodeEntry(Node(1, "north"));
  auto first = SnapshotOf(store);
  // The old contents are overwritten with a pattern first. A byte that FillConfigStruct did not
  // write, padding included, would keep 0xA5 and differ from the second record.
  std::memset(first.get(), 0xA5, sizeof *first);
  store.FillConfigStruct(first.get());
  const auto second = SnapshotOf(store);
  EXPECT_EQ(std::memcmp(first.get(), second.get(), sizeof *first), 0);
}

// registryStore selects COLMReg in place of CXeltReg, build changes that store before the fill,
// and check gets the record together with the trace text, where entries that were left out are
// reported.
struct FillCase {
  const char* name;
  bool registryStore;
  std::function<void(CXeltReg&)> build;
  std::function<void(const XELT_CFG_t&, const std::string& traces)> check;
};

// The lambdas capture by value because they are called long after this function has returned and
// its parameters are gone.
FillCase MaskCase(const char* name, std::int32_t system, std::int32_t vostrim, std::uint32_t mask) {
  return {name, false,
          [=](CXeltReg& store) {
            store.m_iSystem = system;
            store.m_byIsMorvaVostrim = vostrim;
          },
          [=](const XELT_CFG_t& cfg, const std::string&) { EXPECT_EQ(cfg.dwSnapshotMask, mask); }};
}

const FillCase kFillCases[] = {
    {"empty store of type 2", false, [](CXeltReg& store) { store.m_iSystem = 2; },
     [](const XELT_CFG_t& cfg, const std::string&) {
       EXPECT_EQ(cfg.dwNumStations, 0u);
       EXPECT_EQ(cfg.dwNumNodes, 0u);
       // With no nodes in use, the whole array must carry the empty marks from index 0 on.
       ExpectEmptyNodesFrom(cfg, 0);
     }},
    {"the neutral entry never appears", false,
     [](CXeltReg& store) {
       // The neutral entry has a number and a name here, so it must be dropped for what it is and
       // not because it is empty. Station "101" then moves up to index 0.
       store.AddStationEntry(StationEntry("999", "neutral", true));
       store.AddStationEntry(StationEntry("101", "Anna"));
       store.AddStationEntry(StationEntry("102", "Ben"));
     },
     [](const XELT_CFG_t& cfg, const std::string&) {
       ASSERT_EQ(cfg.dwNumStations, 2u);
       EXPECT_EQ(ReadSnapshotText(cfg.szStationID[0]), "101");
       EXPECT_EQ(ReadSnapshotText(cfg.szStationName[0]), "Anna");
       EXPECT_EQ(ReadSnapshotText(cfg.szStationID[1]), "102");
     }},
    {"type 3 takes the box nodes", false,
     [](CXeltReg& store) {
       store.m_iSystem = 3;
       store.m_arrBoxNodes.push_back(Node(1, "north"));
       store.m_arrBoxNodes.push_back(Node(2, "south"));
       // Both node lists are filled so that a fill from the wrong one shows: node 7 must not
       // appear for type 3.
       store.AddNodeEntry(Node(7, "dispatcher"));
     },
     [](const XELT_CFG_t& cfg, const std::string&) {
       ASSERT_EQ(cfg.dwNumNodes, 2u);
       EXPECT_EQ(cfg.node_id[1].nVNodeID, 2);
       EXPECT_EQ(cfg.node_id[1].dwIPAddress, 0x0A000002u);
       EXPECT_EQ(cfg.node_id[1].dwIPPort, 7002u);
       EXPECT_EQ(ReadSnapshotText(cfg.node_id[1].szBoxName), "south");
       EXPECT_EQ(ReadSnapshotText(cfg.node_id[1].szCurrencyType), "EUR");
       ExpectEmptyNodesFrom(cfg, 2);
     }},
    {"type 5 takes the dispatcher nodes", false,
     [](CXeltReg& store) {
       // The reverse of the case before: type 5 uses the nodes from AddNodeEntry and ignores the
       // box nodes, which type 3 takes.
       store.m_iSystem = 5;
       store.m_arrBoxNodes.push_back(Node(1, "north"));
       store.AddNodeEntry(Node(7, "dispatcher"));
     },
     [](const XELT_CFG_t& cfg, const std::string&) {
       ASSERT_EQ(cfg.dwNumNodes, 1u);
       EXPECT_EQ(cfg.node_id[0].nVNodeID, 7);
       ExpectEmptyNodesFrom(cfg, 1);
     }},
    MaskCase("mask type 1", 1, 0, 1024),
    MaskCase("mask type 2", 2, 0, 1024),
    MaskCase("mask type 4", 4, 0, 1024),
    MaskCase("mask type 2 of another sub-type", 2, 2, 0),
    MaskCase("mask type 3", 3, 0, 0),
    MaskCase("mask type 5", 5, 0, 0),
    {"5001 stations give 5000", false,
     [](CXeltReg& store) {
       // The neutral entry does not count towards the limit. Of the 5001 real stations the first
       // 5000 are kept, so index 4999 holds "5000" and one is reported as left out.
       store.AddStationEntry(StationEntry("", "", true));
       for (int i = 1; i <= 5001; ++i) store.AddStationEntry(StationEntry(std::to_string(i)));
     },
     [](const XELT_CFG_t& cfg, const std::string& traces) {
       EXPECT_EQ(cfg.dwNumStations, 5000u);
       EXPECT_EQ(ReadSnapshotText(cfg.szStationID[4999]), "5000");
       EXPECT_NE(traces.find("1 stations left out"), std::string::npos) << traces;
     }},
    {"65 nodes give 64", false,
     [](CXeltReg& store) {
       store.m_iSystem = 3;
       // The numbers run from 0 to 64, so the last one kept is 63 at index 63, and node 64 is the
       // one left out.
       for (int i = 0; i < 65; ++i) store.m_arrBoxNodes.push_back(Node(i, "box"));
     },
     [](const XELT_CFG_t& cfg, const std::string& traces) {
       EXPECT_EQ(cfg.dwNumNodes, 64u);
       EXPECT_EQ(cfg.node_id[63].nVNodeID, 63);
       EXPECT_NE(traces.find("1 nodes left out"), std::string::npos) << traces;
     }},
    {"long texts are cut to their fields", false,
     [](CXeltReg& store) {
       store.AddStationEntry(StationEntry("123456789012345", std::string(60, 'n')));
       store.m_strCSTAUser = std::string(50, 'u');
     },
     [](const XELT_CFG_t& cfg, const std::string&) {
       // The field has 13 bytes: 12 characters and the NUL checked on the next line. Names are cut
       // to 40 characters and the CSTA user to 43 in the same way.
       EXPECT_EQ(ReadSnapshotText(cfg.szStationID[0]), "123456789012");
       EXPECT_EQ(cfg.szStationID[0][12], '\0');
       EXPECT_EQ(ReadSnapshotText(cfg.szStationName[0]), std::string(40, 'n'));
       EXPECT_EQ(ReadSnapshotText(cfg.szCSTAUser), std::string(43, 'u'));
       EXPECT_EQ(cfg.dwTransmissionInterval, 50u) << "the next field is whole";
     }},
    {"a 20-character password", false,
     [](CXeltReg& store) { store.m_strPassWord = "abcdefghijklmnopqrst"; },
     [](const XELT_CFG_t& cfg, const std::string&) {
       EXPECT_EQ(ReadSnapshotText(cfg.szPassWord), "abcdefghijklmn");
       // The length follows the text as cut, not the 20 characters in the store. Otherwise it
       // would point past the 14 characters that the field holds.
       EXPECT_EQ(cfg.byPassWordLength, 14);
     }},
    {"the registry store gives one station and one link", true,
     [](CXeltReg& store) {
       store.m_strStationID = "4711";
       store.m_strStationName = "Reception";
       // The registry store has no node list. Its single link address and port appear as node 0 of
       // the record.
       store.m_dwIPaddress00 = 0xC0A80001;
       store.m_iIPport00 = 8001;
     },
     [](const XELT_CFG_t& cfg, const std::string&) {
       EXPECT_EQ(cfg.dwSystem, 2u);
       ASSERT_EQ(cfg.dwNumStations, 1u);
       EXPECT_EQ(ReadSnapshotText(cfg.szStationID[0]), "4711");
       EXPECT_EQ(ReadSnapshotText(cfg.szStationName[0]), "Reception");
       ASSERT_EQ(cfg.dwNumNodes, 1u);
       EXPECT_EQ(cfg.node_id[0].dwIPAddress, 0xC0A80001u);
       EXPECT_EQ(cfg.node_id[0].dwIPPort, 8001u);
       EXPECT_EQ(ReadSnapshotText(cfg.szTrunkLow), "801");
       EXPECT_EQ(ReadSnapshotText(cfg.szTrunkHigh), "816");
     }},
};

// StoreTest already brings in ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second copy of that base.
class FillTest : public StoreTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, Fills) {
  std::unique_ptr<CXeltReg> store =
      GetParam().registryStore ? std::make_unique<COLMReg>() : std::make_unique<CXeltReg>();
  GetParam().build(*store);
  const auto cfg = SnapshotOf(*store);
  GetParam().check(*cfg, TraceText());
  // Whatever the case put into the store, cut texts and full tables included, the result must pass
  // the check that is meant for records from outside.
  EXPECT_TRUE(IsSnapshotWellFormed(cfg.get(), sizeof *cfg));
}

INSTANTIATE_TEST_SUITE_P(Cases, FillTest, ::testing::ValuesIn(kFillCases),
                         korvane::testing::CaseNames());

// Each case starts from a valid record, makes one change to it and passes size as the length,
// which need not be the real one.
struct ShapeCase {
  const char* name;
  std::size_t size;
  std::function<void(XELT_CFG_t&)> change;
  bool wellFormed;
};

// Counts are tested one above their limits of 5000 stations and 64 nodes. Texts are checked only
// in entries that are in use: with two stations, an unterminated name at index 1 is refused and
// one at index 2 is accepted.
const ShapeCase kShapeCases[] = {
    {"a filled snapshot", kXeltCfgSize, [](XELT_CFG_t&) {}, true},
    {"one byte short", kXeltCfgSize - 1, [](XELT_CFG_t&) {}, false},
    {"one byte long", kXeltCfgSize + 1, [](XELT_CFG_t&) {}, false},
    {"5001 stations", kXeltCfgSize, [](XELT_CFG_t& cfg) { cfg.dwNumStations = 5001; }, false},
    {"65 nodes", kXeltCfgSize, [](XELT_CFG_t& cfg) { cfg.dwNumNodes = 65; }, false},
    {"a station name without its NUL", kXeltCfgSize,
     [](XELT_CFG_t& cfg) { std::memset(cfg.szStationName[1], 'x', kStationNameSize); }, false},
    {"an unterminated name of a station not in use", kXeltCfgSize,
     [](XELT_CFG_t& cfg) { std::memset(cfg.szStationName[2], 'x', kStationNameSize); }, true},
    {"a node text without its NUL", kXeltCfgSize,
     [](XELT_CFG_t& cfg) { std::memset(cfg.node_id[0].szPBXNumber, '7', 21); }, false},
    {"a settings text without its NUL", kXeltCfgSize,
     [](XELT_CFG_t& cfg) { std::memset(cfg.szCAPIDLL, 'c', sizeof cfg.szCAPIDLL); }, false},
};

class SnapshotShapeTest : public StoreTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SnapshotShapeTest, IsChecked) {
  CXeltReg store;
  // Type 5 takes its nodes from AddNodeEntry, so node 0 is in use and the case with its
  // unterminated text is really checked.
  store.m_iSystem = 5;
  store.AddStationEntry(StationEntry("100", "one"));
  store.AddStationEntry(StationEntry("101", "two"));
  store.AddNodeEntry(Node(1, "north"));
  // Bytes at an odd address: a record from outside need not be aligned.
  std::vector<unsigned char> bytes(kXeltCfgSize + 2);
  auto cfg = SnapshotOf(store);
  GetParam().change(*cfg);
  std::memcpy(bytes.data() + 1, cfg.get(), kXeltCfgSize);
  // The longest case passes kXeltCfgSize + 1 bytes from offset 1, which ends exactly at the end of
  // the kXeltCfgSize + 2 bytes of the buffer.
  EXPECT_EQ(IsSnapshotWellFormed(bytes.data() + 1, GetParam().size), GetParam().wellFormed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapshotShapeTest, ::testing::ValuesIn(kShapeCases),
                         korvane::testing::CaseNames());

TEST(SnapshotTextTest, ReadersStayInsideTheirFields) {
  auto cfg = std::make_unique<XELT_CFG_t>();
  // The password field has no NUL at all, and dwSkivlo gets another letter, so a reader running on
  // into it would return a 'q'.
  std::memset(cfg->szPassWord, 'p', sizeof cfg->szPassWord);
  std::memset(&cfg->dwSkivlo, 'q', sizeof cfg->dwSkivlo);
  EXPECT_EQ(ReadSnapshotText(cfg->szPassWord), std::string(15, 'p'));
  // A length from outside may exceed the field. 200 is held to the field's 15 bytes.
  cfg->byPassWordLength = 200;
  EXPECT_EQ(ReadSnapshotPassword(*cfg), std::string(15, 'p'));
  // The source is five characters long, but copying stops at its embedded NUL, and the result is
  // the number of characters written.
  EXPECT_EQ(WriteSnapshotText(cfg->szPassWord, std::string_view("ab\0cd", 5)), 2u);
  // A stored length shorter than the text wins: "ab" with length 1 reads as "a".
  cfg->byPassWordLength = 1;
  EXPECT_EQ(ReadSnapshotPassword(*cfg), "a");
  // The write also clears the rest of the field: 2 characters and 13 NULs make up the 15 bytes, so
  // nothing of the earlier password is left behind the new one.
  EXPECT_EQ(std::string(cfg->szPassWord, sizeof cfg->szPassWord),
            std::string("ab") + std::string(13, '\0'));
}

}  // namespace
}  // namespace korvane::provider
