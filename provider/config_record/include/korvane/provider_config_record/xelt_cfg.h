// The provider's configuration as one flat record of 279,772 bytes (XELT_CFG_t) with 64 node
// records (XELT_NODE_t). The provider reads everything it knows about its configuration from
// one such record; its configuration UI hands a freshly filled one to the running provider
// through TAPI, so the layout is a binary format that both sides share byte for byte.
//
// Layout: little-endian; integers 32-bit; texts are fixed character arrays holding a
// NUL-terminated single-byte string (the size counts the terminator). Offsets:
//        0 dwPort                     270120 szCAPIDLL[24]
//        4 dwSystem                   270144 dwCAPIcontroller
//        8 dwNumStations              270148 dwSnapshotMask
//       12 szStationID[5000][13]      270152 dwIPaddress00
//    65012 szStationName[5000][41]    270156 dwIPport00
//   270012 szUSBSaddr[16]             270160 szAMHOSTpassword[12]
//   270028 dwCheckInterval            270172 szCSTAUser[44]
//   270032 dwCheckTimeOut             270216 dwTransmissionInterval
//   270036 dwGarbage                  270220 dwMaxInvokeTimeOut
//   270040 dwBaudRate                 270224 byReserved[6], 2 bytes alignment
//   270044 byPassWordLength (1 byte)  270232 dwEstablishCSTA
//   270045 szPassWord[15]             270236 dwEstablishCSTATimeOut
//   270060 dwSkivlo                   270240 dwEstablishCSTAMode
//   270064 dwTrace                    270244 dwRCAByIndex
//   270068 szTrunkLow[13]             270248 dwReserved[3]
//   270081 szTrunkHigh[13]            270260 dwCreateDispatchThreadTimeOut .. 270272 (four)
//   270094 szMOH_RCA_Low[13]          270276 dwNumNodes
//   270107 szMOH_RCA_High[13]         270280 node_id[64], 148 bytes each
//   279752 dwAsn1QueueMaxInvokePercentage, ..Establish.., ..Garbage.., ..Query.. (four)
//   279768 dwInitialPhoneQueryTimeoutTickcountMulti; the record ends at 279772.
// A node record: 0 nVNodeID (-1 = empty), 4 dwIPAddress, 8 dwIPPort, 12 szBoxName[17],
// 29 szCountryCode[21], 50 szLocalAreaCode[21], 71 szPBXNumber[21], 92 dwLCRFlag,
// 96 szCurrencyType[52]; 148 bytes.
//
// Station entries 0 .. dwNumStations - 1 and node records 0 .. dwNumNodes - 1 are filled;
// the other node records hold nVNodeID -1, address 0 and port 0. Reserved fields are written
// as zero and ignored when read.
//
// Other names of fields: CheckInterval, CheckTimeOut, Trace and a line's DeviceID are
// dwCheckInterval, dwCheckTimeOut, dwTrace and the station's szStationID.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace korvane::provider {

static_assert(std::endian::native == std::endian::little,
              "the configuration record is exchanged in little-endian byte order");

inline constexpr std::size_t kMaxStations = 5000;
inline constexpr std::size_t kMaxNodes = 64;
inline constexpr std::size_t kStationIdSize = 13;
inline constexpr std::size_t kStationNameSize = 41;

struct XELT_NODE_t {
  std::int32_t nVNodeID;
  std::uint32_t dwIPAddress;  // most significant byte = first dotted part
  std::uint32_t dwIPPort;
  char szBoxName[17];
  char szCountryCode[21];
  char szLocalAreaCode[21];
  char szPBXNumber[21];
  std::int32_t dwLCRFlag;
  char szCurrencyType[52];
};

struct XELT_CFG_t {
  std::uint32_t dwPort;    // 0 ISDN S0, 1..8 COM1..COM8, 9 TCP/IP
  std::uint32_t dwSystem;  // node type 1..5
  std::uint32_t dwNumStations;
  char szStationID[kMaxStations][kStationIdSize];
  char szStationName[kMaxStations][kStationNameSize];
  char szUSBSaddr[16];
  std::uint32_t dwCheckInterval;  // seconds
  std::uint32_t dwCheckTimeOut;   // seconds
  std::uint32_t dwGarbage;        // seconds
  std::uint32_t dwBaudRate;
  std::uint8_t byPassWordLength;
  char szPassWord[15];
  std::uint32_t dwSkivlo;
  std::uint32_t dwTrace;
  char szTrunkLow[13];
  char szTrunkHigh[13];
  char szMOH_RCA_Low[13];
  char szMOH_RCA_High[13];
  char szCAPIDLL[24];
  std::uint32_t dwCAPIcontroller;
  std::uint32_t dwSnapshotMask;
  std::uint32_t dwIPaddress00;
  std::uint32_t dwIPport00;
  char szAMHOSTpassword[12];
  char szCSTAUser[44];
  std::uint32_t dwTransmissionInterval;  // milliseconds
  std::uint32_t dwMaxInvokeTimeOut;      // seconds
  std::uint8_t byReserved[6];
  std::uint32_t dwEstablishCSTA;         // seconds
  std::uint32_t dwEstablishCSTATimeOut;  // seconds
  std::uint32_t dwEstablishCSTAMode;
  std::uint32_t dwRCAByIndex;
  std::uint32_t dwReserved[3];
  std::uint32_t dwCreateDispatchThreadTimeOut;   // milliseconds
  std::uint32_t dwReleaseDispatchThreadTimeOut;  // milliseconds
  std::uint32_t dwCreateTimerThreadTimeOut;      // milliseconds
  std::uint32_t dwReleaseTimerThreadTimeOut;     // milliseconds
  std::uint32_t dwNumNodes;
  XELT_NODE_t node_id[kMaxNodes];
  std::uint32_t dwAsn1QueueMaxInvokePercentage;
  std::uint32_t dwAsn1QueueMaxEstablishPercentage;
  std::uint32_t dwAsn1QueueMaxGarbagePercentage;
  std::uint32_t dwAsn1QueueMaxQueryPercentage;
  std::uint32_t dwInitialPhoneQueryTimeoutTickcountMulti;
};

inline constexpr std::size_t kXeltCfgSize = 279772;

static_assert(sizeof(XELT_NODE_t) == 148);
static_assert(offsetof(XELT_NODE_t, nVNodeID) == 0);
static_assert(offsetof(XELT_NODE_t, dwIPAddress) == 4);
static_assert(offsetof(XELT_NODE_t, dwIPPort) == 8);
static_assert(offsetof(XELT_NODE_t, szBoxName) == 12);
static_assert(offsetof(XELT_NODE_t, szCountryCode) == 29);
static_assert(offsetof(XELT_NODE_t, szLocalAreaCode) == 50);
static_assert(offsetof(XELT_NODE_t, szPBXNumber) == 71);
static_assert(offsetof(XELT_NODE_t, dwLCRFlag) == 92);
static_assert(offsetof(XELT_NODE_t, szCurrencyType) == 96);

static_assert(sizeof(XELT_CFG_t) == kXeltCfgSize);
static_assert(offsetof(XELT_CFG_t, dwPort) == 0);
static_assert(offsetof(XELT_CFG_t, dwSystem) == 4);
static_assert(offsetof(XELT_CFG_t, dwNumStations) == 8);
static_assert(offsetof(XELT_CFG_t, szStationID) == 12);
static_assert(offsetof(XELT_CFG_t, szStationName) == 65012);
static_assert(offsetof(XELT_CFG_t, szUSBSaddr) == 270012);
static_assert(offsetof(XELT_CFG_t, dwCheckInterval) == 270028);
static_assert(offsetof(XELT_CFG_t, dwCheckTimeOut) == 270032);
static_assert(offsetof(XELT_CFG_t, dwGarbage) == 270036);
static_assert(offsetof(XELT_CFG_t, dwBaudRate) == 270040);
static_assert(offsetof(XELT_CFG_t, byPassWordLength) == 270044);
static_assert(offsetof(XELT_CFG_t, szPassWord) == 270045);
static_assert(offsetof(XELT_CFG_t, dwSkivlo) == 270060);
static_assert(offsetof(XELT_CFG_t, dwTrace) == 270064);
static_assert(offsetof(XELT_CFG_t, szTrunkLow) == 270068);
static_assert(offsetof(XELT_CFG_t, szTrunkHigh) == 270081);
static_assert(offsetof(XELT_CFG_t, szMOH_RCA_Low) == 270094);
static_assert(offsetof(XELT_CFG_t, szMOH_RCA_High) == 270107);
static_assert(offsetof(XELT_CFG_t, szCAPIDLL) == 270120);
static_assert(offsetof(XELT_CFG_t, dwCAPIcontroller) == 270144);
static_assert(offsetof(XELT_CFG_t, dwSnapshotMask) == 270148);
static_assert(offsetof(XELT_CFG_t, dwIPaddress00) == 270152);
static_assert(offsetof(XELT_CFG_t, dwIPport00) == 270156);
static_assert(offsetof(XELT_CFG_t, szAMHOSTpassword) == 270160);
static_assert(offsetof(XELT_CFG_t, szCSTAUser) == 270172);
static_assert(offsetof(XELT_CFG_t, dwTransmissionInterval) == 270216);
static_assert(offsetof(XELT_CFG_t, dwMaxInvokeTimeOut) == 270220);
static_assert(offsetof(XELT_CFG_t, byReserved) == 270224);
static_assert(offsetof(XELT_CFG_t, dwEstablishCSTA) == 270232);
static_assert(offsetof(XELT_CFG_t, dwEstablishCSTATimeOut) == 270236);
static_assert(offsetof(XELT_CFG_t, dwEstablishCSTAMode) == 270240);
static_assert(offsetof(XELT_CFG_t, dwRCAByIndex) == 270244);
static_assert(offsetof(XELT_CFG_t, dwReserved) == 270248);
static_assert(offsetof(XELT_CFG_t, dwCreateDispatchThreadTimeOut) == 270260);
static_assert(offsetof(XELT_CFG_t, dwReleaseDispatchThreadTimeOut) == 270264);
static_assert(offsetof(XELT_CFG_t, dwCreateTimerThreadTimeOut) == 270268);
static_assert(offsetof(XELT_CFG_t, dwReleaseTimerThreadTimeOut) == 270272);
static_assert(offsetof(XELT_CFG_t, dwNumNodes) == 270276);
static_assert(offsetof(XELT_CFG_t, node_id) == 270280);
static_assert(offsetof(XELT_CFG_t, dwAsn1QueueMaxInvokePercentage) == 279752);
static_assert(offsetof(XELT_CFG_t, dwAsn1QueueMaxEstablishPercentage) == 279756);
static_assert(offsetof(XELT_CFG_t, dwAsn1QueueMaxGarbagePercentage) == 279760);
static_assert(offsetof(XELT_CFG_t, dwAsn1QueueMaxQueryPercentage) == 279764);
static_assert(offsetof(XELT_CFG_t, dwInitialPhoneQueryTimeoutTickcountMulti) == 279768);

}  // namespace korvane::provider
