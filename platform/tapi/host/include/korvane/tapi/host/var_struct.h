// Reading the variable-sized TAPI structures that a provider filled
// (VARSTRING, LINEDEVCAPS, LINECALLINFO, ...).
//
// The host hands the provider a buffer whose dwTotalSize is the buffer's size.
// Nothing of the answer is trusted: the header must keep dwTotalSize, and
// dwUsedSize must not exceed it; a fixed field beyond dwUsedSize reads as 0;
// a variable part is read only when offset + size <= dwUsedSize. A bad header
// or a bad part is reported in faults() and not read; the other parts still are.
// Plain values; no state beyond the reader, safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/tapi/tapi.h"

namespace korvane::tapi::host {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

class VarStructReader {
 public:
  // `bytes`: the whole buffer given to the provider; `fixedSize`: the
  // structure's fixed part (sizeof of the structure).
  VarStructReader(std::string_view structName, ByteSpan bytes, std::size_t fixedSize);

  // The header holds (see above); when false, no field or part is read.
  bool valid() const { return valid_; }
  DWORD usedSize() const { return used_; }
  DWORD neededSize() const { return Field(4); }

  // The 32-bit field at `offset` of the structure; 0 beyond dwUsedSize.
  DWORD Field(std::size_t offset) const;
  // The part described by the size field at `sizeOffset` and the offset field
  // at `offsetOffset`; empty when its size is 0 or when it is bad (reported).
  ByteSpan Part(std::string_view partName, std::size_t sizeOffset, std::size_t offsetOffset);

  const std::vector<std::string>& faults() const { return faults_; }

 private:
  std::string name_;
  ByteSpan bytes_;
  DWORD used_ = 0;
  bool valid_ = false;
  std::vector<std::string> faults_;
};

// The faults of a structure whose parts are given as (size field, offset
// field) offsets; empty when it may be handed on as it is.
struct PartFields {
  std::string_view name;
  std::size_t sizeOffset;
  std::size_t offsetOffset;
};
std::vector<std::string> CheckVarStruct(std::string_view structName, ByteSpan bytes,
                                        std::size_t fixedSize, std::span<const PartFields> parts);

// Texts of a part: UTF-16 up to its first zero (as UTF-8), 8-bit text up to its
// first zero, a zero-separated UTF-16 list ended by an empty entry, or hex.
std::string WideText(ByteSpan part);
std::string AnsiText(ByteSpan part);
std::vector<std::string> WideTextList(ByteSpan part);
std::string HexText(ByteSpan part);

struct VarStringView {
  bool valid = false;
  DWORD neededSize = 0;
  DWORD stringFormat = 0;
  Bytes string;
  std::vector<std::string> faults;
  // The string as text by its format (binary as hex).
  std::string Text() const;
};
VarStringView ReadVarString(ByteSpan bytes);

struct LineDevCapsView {
  bool valid = false;
  DWORD neededSize = 0;
  DWORD permanentLineId = 0;
  DWORD numAddresses = 0;
  DWORD stringFormat = 0;
  std::string providerInfo;
  std::string switchInfo;
  std::string lineName;
  Bytes terminalCaps;
  Bytes terminalText;
  Bytes devSpecific;
  std::vector<std::string> deviceClasses;
  std::vector<std::string> faults;
};
LineDevCapsView ReadLineDevCaps(ByteSpan bytes);

struct LineCallInfoView {
  bool valid = false;
  DWORD neededSize = 0;
  DWORD lineDeviceId = 0;
  DWORD addressId = 0;
  DWORD mediaMode = 0;
  DWORD callId = 0;
  DWORD relatedCallId = 0;
  DWORD origin = 0;
  DWORD reason = 0;
  DWORD trunk = 0;
  DWORD callTreatment = 0;
  std::string callerId, callerIdName;
  std::string calledId, calledIdName;
  std::string connectedId, connectedIdName;
  std::string redirectionId, redirectionIdName;
  std::string redirectingId, redirectingIdName;
  std::string displayableAddress, calledParty, comment, display;
  std::string chargingInfo;  // 8-bit text
  Bytes userUserInfo, devSpecific, callData;
  std::vector<std::string> faults;
};
LineCallInfoView ReadLineCallInfo(ByteSpan bytes);

}  // namespace korvane::tapi::host
