// The objects of the vendor private-data elements: one plain value class per
// kind of element, as OfficePrivateDataElement holds them.
//
// Wire layouts (position 0 is the element's code octet; numbers of more than one
// octet are big-endian):
//   00/D3/DC/DD octet string   [code][n][n octets]   (00 and DC: one 00 follows when written)
//   09 PrivHCSD                [09][01][DisMod]
//   EE call queue length       [EE][04][value][00]
//   E0 PrivTDS                 [E0][03][TDSCse][InputCtrl][ApplSubId]
//   EF PrivPartnerConnection   [EF][L]([C3][n][callID])([D3][m][deviceID])
//   E8/C9 flags                [code][01][flags]      bit b <-> 1 << b
//   E9 PrivSDConnectionID      [E9][06][CallID:2][Route][00]
//   AF PrivTracerAction        [AF][04][F0][action]
//   B0 PrivTracerStatusInfo    B0 06 n16 n16 | B1 06 n16 n16 | B2 06 n32 | B3 06 n32
//   EC PrivButtonInformation   [EC][03][function:3][00 00 00]
//   ED PrivButtonInformationResult [ED][count][id1][id2]
//   EB PrivButtonPressEventInfo [EB][02][flag][FF]
//   E7 CPrivCallLinkage        [E7][L][C4][g][gid]([C5][t][tid])
//   E6 CPrivTrunkInterface     [E6][L][info][n][trunk id]
//   E5 CPrivInvolvedGroup      [E5][n][group]
//   E4 PrivCdrExtensions       [E4][L]([C6][k][min][sec])([C7][n][MSN])([C8][m][CBC])
//   05 CPrivParkPosition       [05][L][position]
//   E1 CPrivRoutingOptions     [E1][02][RoutingMode][Cycle]
//
// Elements that take every octet left (EB, ED, E5, E6, 05) keep the octets after
// their own layout, and EC and ED keep the octets as received, so that a decoded
// element is written back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvane::privdata {

using Octets = std::vector<std::uint8_t>;

struct PrivHCSD {
  enum : std::uint32_t { DisplayText = 0, DisplayTextWithAttentionRing = 1, CancelText = 2 };
  std::uint32_t DisMod = 0;
  bool operator==(const PrivHCSD&) const = default;
};

struct PrivTDS {
  std::uint32_t TDSCse = 0;
  std::uint32_t InputCtrl = 0;
  std::int32_t ApplSubId = 0;
  bool operator==(const PrivTDS&) const = default;
};

struct PrivPartnerConnection {
  std::optional<Octets> callID;
  std::optional<Octets> deviceID;
  bool operator==(const PrivPartnerConnection&) const = default;
};

// Eight flags; bit b is the flag octet's bit of value 1 << b.
struct FlagOctet {
  std::uint8_t flags = 0;
  bool GetBit(int b) const { return b >= 0 && b < 8 && (flags >> b) & 1u; }
  void SetBit(int b, bool on = true) {
    if (b < 0 || b >= 8) return;
    flags = static_cast<std::uint8_t>(on ? flags | (1u << b) : flags & ~(1u << b));
  }
  void ClrBit(int b) { SetBit(b, false); }
  bool IsEmpty() const { return flags == 0; }
  bool operator==(const FlagOctet&) const = default;
};

struct PrivDeviceIndication : FlagOctet {
  static constexpr int UserGenerated = 0;
};

struct ExtendedRequest : FlagOctet {
  static constexpr int ExtendedButtonInfoFlag = 0;
};

struct PrivSDConnectionID {
  enum : std::uint32_t { incoming = 0, outgoing = 1 };
  Octets CallID;  // two octets
  std::uint32_t Route = incoming;
  bool operator==(const PrivSDConnectionID&) const = default;
};

struct PrivTracerAction {
  enum : std::uint32_t {
    TracerStart = 162,
    TracerStop = 163,
    GetStatusInfo = 164,
    ResetStatusInfo = 165
  };
  std::uint32_t value = TracerStart;
  bool operator==(const PrivTracerAction&) const = default;
};

struct PrivTracerStatusInfo {
  std::uint32_t maxQueuedMessages = 0;      // 16 bits on the wire
  std::uint32_t presentQueuedMessages = 0;  // 16 bits
  std::uint32_t maxUsedCtiTasks = 0;        // 16 bits
  std::uint32_t presentUsedCtiTasks = 0;    // 16 bits
  std::uint32_t maxSendBytes = 0;           // 32 bits
  std::uint32_t maxReceiveBytes = 0;        // 32 bits
  bool operator==(const PrivTracerStatusInfo&) const = default;
};

struct PrivButtonInformation {
  Octets buttonFunction;  // three octets on the wire
  Octets received;        // the element as it arrived; written back unchanged when set
  bool operator==(const PrivButtonInformation&) const = default;
};

struct PrivButtonInformationResult {
  std::uint32_t numberOfBLFs = 0;
  Octets id1;
  Octets id2;
  Octets received;  // the element as it arrived; written back unchanged when set
  bool operator==(const PrivButtonInformationResult&) const = default;
};

struct PrivButtonPressEventInfo {
  bool buttonModeService = false;
  Octets trailing;  // octets after the layout, which the element takes as well
  bool operator==(const PrivButtonPressEventInfo&) const = default;
};

struct CAclGid {
  std::uint32_t length = 0;
  Octets value;
  bool operator==(const CAclGid&) const = default;
};

struct CAclTid {
  std::uint32_t length = 0;
  Octets value;
  bool operator==(const CAclTid&) const = default;
};

struct CPrivCallLinkage {
  std::uint32_t length = 0;  // the element's length octet
  CAclGid aclGid;
  CAclTid aclTid;
  bool operator==(const CPrivCallLinkage&) const = default;
};

struct CPrivTrunkInterface {
  Octets code;       // one octet
  Octets length;     // one octet
  Octets trunkInfo;  // one octet
  Octets trunkID;
  Octets trailing;  // octets after the layout, which the element takes as well
  bool operator==(const CPrivTrunkInterface&) const = default;
};

struct CPrivInvolvedGroup {
  Octets group;
  Octets trailing;
  bool operator==(const CPrivInvolvedGroup&) const = default;
};

struct CRingDuration {
  Octets min;  // one octet
  Octets sec;  // one octet
  bool operator==(const CRingDuration&) const = default;
};

struct PrivCdrExtensions {
  std::optional<CRingDuration> ringDuration;
  std::optional<Octets> MSN;
  std::optional<Octets> ProviderCBC;
  bool operator==(const PrivCdrExtensions&) const = default;
};

struct CPrivParkPosition {
  Octets code;      // one octet
  Octets length;    // one octet
  Octets position;  // one octet
  Octets trailing;
  bool operator==(const CPrivParkPosition&) const = default;
};

struct CPrivRoutingOptions {
  std::uint32_t RoutingMode = 0;
  std::int32_t Cycle = 0;
  bool operator==(const CPrivRoutingOptions&) const = default;
};

}  // namespace korvane::privdata
