/*
 * Decodes TAPI's variable-length structures from raw bytes: a fixed part, opened by three size
 * words, that names further parts by size and offset. VarStructReader checks the sizes once when
 * built; Field and Part then read within those bounds and turn a bad layout into fault texts and
 * empty results. The Read functions build a reader, pull out fields and parts by macro, and take
 * the faults last, since a Part call can add one. CheckVarStruct makes the same walk for the
 * faults alone.
 */
#include "korvane/tapi/host/var_struct.h"

#include <cstring>

#include "korvane/platform/bstr.h"

namespace korvane::tapi::host {
namespace {

constexpr std::size_t kHeaderSize = 12;  // dwTotalSize, dwNeededSize, dwUsedSize

// Copies rather than casts, so an unaligned offset still reads properly. The caller must already
// have shown that offset + 4 lies inside bytes.
DWORD Load32(ByteSpan bytes, std::size_t offset) {
  DWORD value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

}  // namespace

VarStructReader::VarStructReader(std::string_view structName, ByteSpan bytes, std::size_t fixedSize)
    : name_(structName), bytes_(bytes) {
  // The header test keeps the reads at 0 and 8 in range even when fixedSize is below 12.
  if (bytes.size() < kHeaderSize || bytes.size() < fixedSize) {
    faults_.push_back(name_ + " buffer of " + std::to_string(bytes.size()) +
                      " bytes is shorter than its fixed part");
    return;
  }
  const DWORD total = Load32(bytes, 0);
  if (total != bytes.size()) {
    faults_.push_back(name_ + " dwTotalSize changed from " + std::to_string(bytes.size()) + " to " +
                      std::to_string(total));
    return;
  }
  used_ = Load32(bytes, 8);
  // A used size below the fixed size is no fault; Field gives 0 for whatever lies past it.
  if (used_ > total) {
    faults_.push_back(name_ + " dwUsedSize " + std::to_string(used_) + " exceeds dwTotalSize " +
                      std::to_string(total));
    used_ = 0;
    return;
  }
  valid_ = true;
}

// Yields 0 for an invalid reader and for a field that dwUsedSize does not fully cover: with 24
// bytes used, offset 20 is read (20 + 4 = 24) but offset 24 is not. The caller can't tell this
// from a stored zero.
DWORD VarStructReader::Field(std::size_t offset) const {
  if (!valid_ || offset + sizeof(DWORD) > used_) return 0;
  return Load32(bytes_, offset);
}

// The result is a view into the caller's buffer and lasts no longer than it. Size 0 means an
// absent part and returns without a fault; an invalid reader ends there too, as Field gives 0.
ByteSpan VarStructReader::Part(std::string_view partName, std::size_t sizeOffset,
                               std::size_t offsetOffset) {
  const std::uint64_t size = Field(sizeOffset);
  if (size == 0) return {};
  const std::uint64_t offset = Field(offsetOffset);
  // Both values are 64-bit so the sum can't wrap: offset 0xFFFFFFF0 with size 0x20 gives
  // 0x100000010, where 32 bits would give 0x10 and pass.
  if (offset + size > used_) {
    faults_.push_back(name_ + " " + std::string(partName) + " at " + std::to_string(offset) +
                      " size " + std::to_string(size) + " lies beyond dwUsedSize " +
                      std::to_string(used_));
    return {};
  }
  return bytes_.subspan(offset, size);
}

std::vector<std::string> CheckVarStruct(std::string_view structName, ByteSpan bytes,
                                        std::size_t fixedSize, std::span<const PartFields> parts) {
  VarStructReader reader(structName, bytes, fixedSize);
  // The spans are dropped; Part is called for the faults it records. If the constructor failed,
  // its one fault is all that comes back.
  for (const PartFields& part : parts) reader.Part(part.name, part.sizeOffset, part.offsetOffset);
  return reader.faults();
}

std::string WideText(ByteSpan part) {
  std::u16string text;
  // Stops at the first NUL or the end of the part; an odd last byte is left out, so 5 bytes yield
  // at most two characters.
  for (std::size_t i = 0; i + 1 < part.size(); i += 2) {
    char16_t c;
    std::memcpy(&c, part.data() + i, sizeof c);
    if (c == 0) break;
    text.push_back(c);
  }
  return platform::Utf16ToAnsi(text);
}

std::string AnsiText(ByteSpan part) {
  std::string text(reinterpret_cast<const char*>(part.data()), part.size());
  // Without a NUL, find gives npos and substr keeps the whole part.
  return text.substr(0, text.find('\0'));
}

// An empty string ends the list: A, 0, B, 0, 0 gives A and B, and anything after that is ignored.
std::vector<std::string> WideTextList(ByteSpan part) {
  std::vector<std::string> list;
  std::u16string entry;
  for (std::size_t i = 0; i + 1 < part.size(); i += 2) {
    char16_t c;
    std::memcpy(&c, part.data() + i, sizeof c);
    if (c != 0) {
      entry.push_back(c);
      continue;
    }
    if (entry.empty()) break;
    list.push_back(platform::Utf16ToAnsi(entry));
    entry.clear();
  }
  // Keeps a last entry that the part cut off before its NUL.
  if (!entry.empty()) list.push_back(platform::Utf16ToAnsi(entry));
  return list;
}

std::string HexText(ByteSpan part) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(part.size() * 2);
  for (std::uint8_t byte : part) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

// Any other format, including the 0 read from an invalid buffer, falls to hex so that binary
// content stays printable.
std::string VarStringView::Text() const {
  switch (stringFormat) {
    case STRINGFORMAT_ASCII:
    case STRINGFORMAT_DBCS:
      return AnsiText(string);
    case STRINGFORMAT_UNICODE:
      return WideText(string);
    default:
      return HexText(string);
  }
}

// CallerID, for example, becomes dwCallerIDSize and dwCallerIDOffset, and also labels the fault.
#define KORVANE_PART(reader, type, name) \
  reader.Part(#name, offsetof(type, dw##name##Size), offsetof(type, dw##name##Offset))
#define KORVANE_FIELD(reader, type, name) reader.Field(offsetof(type, name))

VarStringView ReadVarString(ByteSpan bytes) {
  VarStructReader reader("VARSTRING", bytes, sizeof(VARSTRING));
  VarStringView view;
  view.valid = reader.valid();
  view.neededSize = reader.neededSize();
  view.stringFormat = KORVANE_FIELD(reader, VARSTRING, dwStringFormat);
  ByteSpan string = KORVANE_PART(reader, VARSTRING, String);
  // Copied so that the view does not depend on the caller's buffer.
  view.string.assign(string.begin(), string.end());
  view.faults = reader.faults();
  return view;
}

LineDevCapsView ReadLineDevCaps(ByteSpan bytes) {
  VarStructReader reader("LINEDEVCAPS", bytes, sizeof(LINEDEVCAPS));
  LineDevCapsView view;
  view.valid = reader.valid();
  view.neededSize = reader.neededSize();
  view.permanentLineId = KORVANE_FIELD(reader, LINEDEVCAPS, dwPermanentLineID);
  view.numAddresses = KORVANE_FIELD(reader, LINEDEVCAPS, dwNumAddresses);
  view.stringFormat = KORVANE_FIELD(reader, LINEDEVCAPS, dwStringFormat);
  // TSPI strings are UTF-16 whatever dwStringFormat says.
  view.providerInfo = WideText(KORVANE_PART(reader, LINEDEVCAPS, ProviderInfo));
  view.switchInfo = WideText(KORVANE_PART(reader, LINEDEVCAPS, SwitchInfo));
  view.lineName = WideText(KORVANE_PART(reader, LINEDEVCAPS, LineName));
  auto copy = [](ByteSpan part) { return Bytes(part.begin(), part.end()); };
  view.terminalCaps = copy(KORVANE_PART(reader, LINEDEVCAPS, TerminalCaps));
  view.terminalText = copy(KORVANE_PART(reader, LINEDEVCAPS, TerminalText));
  view.devSpecific = copy(KORVANE_PART(reader, LINEDEVCAPS, DevSpecific));
  view.deviceClasses = WideTextList(KORVANE_PART(reader, LINEDEVCAPS, DeviceClasses));
  view.faults = reader.faults();
  return view;
}

LineCallInfoView ReadLineCallInfo(ByteSpan bytes) {
  VarStructReader reader("LINECALLINFO", bytes, sizeof(LINECALLINFO));
  LineCallInfoView view;
  view.valid = reader.valid();
  view.neededSize = reader.neededSize();
  view.lineDeviceId = KORVANE_FIELD(reader, LINECALLINFO, dwLineDeviceID);
  view.addressId = KORVANE_FIELD(reader, LINECALLINFO, dwAddressID);
  view.mediaMode = KORVANE_FIELD(reader, LINECALLINFO, dwMediaMode);
  view.callId = KORVANE_FIELD(reader, LINECALLINFO, dwCallID);
  view.relatedCallId = KORVANE_FIELD(reader, LINECALLINFO, dwRelatedCallID);
  view.origin = KORVANE_FIELD(reader, LINECALLINFO, dwOrigin);
  view.reason = KORVANE_FIELD(reader, LINECALLINFO, dwReason);
  view.trunk = KORVANE_FIELD(reader, LINECALLINFO, dwTrunk);
  view.callTreatment = KORVANE_FIELD(reader, LINECALLINFO, dwCallTreatment);
  auto wide = [&](ByteSpan part) { return WideText(part); };
  auto copy = [](ByteSpan part) { return Bytes(part.begin(), part.end()); };
  view.callerId = wide(KORVANE_PART(reader, LINECALLINFO, CallerID));
  view.callerIdName = wide(KORVANE_PART(reader, LINECALLINFO, CallerIDName));
  view.calledId = wide(KORVANE_PART(reader, LINECALLINFO, CalledID));
  view.calledIdName = wide(KORVANE_PART(reader, LINECALLINFO, CalledIDName));
  view.connectedId = wide(KORVANE_PART(reader, LINECALLINFO, ConnectedID));
  view.connectedIdName = wide(KORVANE_PART(reader, LINECALLINFO, ConnectedIDName));
  view.redirectionId = wide(KORVANE_PART(reader, LINECALLINFO, RedirectionID));
  view.redirectionIdName = wide(KORVANE_PART(reader, LINECALLINFO, RedirectionIDName));
  view.redirectingId = wide(KORVANE_PART(reader, LINECALLINFO, RedirectingID));
  view.redirectingIdName = wide(KORVANE_PART(reader, LINECALLINFO, RedirectingIDName));
  view.displayableAddress = wide(KORVANE_PART(reader, LINECALLINFO, DisplayableAddress));
  view.calledParty = wide(KORVANE_PART(reader, LINECALLINFO, CalledParty));
  view.comment = wide(KORVANE_PART(reader, LINECALLINFO, Comment));
  view.display = wide(KORVANE_PART(reader, LINECALLINFO, Display));
  // Single-byte text, unlike the parts above; the three that follow stay raw bytes, embedded zeros
  // included.
  view.chargingInfo = AnsiText(KORVANE_PART(reader, LINECALLINFO, ChargingInfo));
  view.userUserInfo = copy(KORVANE_PART(reader, LINECALLINFO, UserUserInfo));
  view.devSpecific = copy(KORVANE_PART(reader, LINECALLINFO, DevSpecific));
  view.callData = copy(KORVANE_PART(reader, LINECALLINFO, CallData));
  view.faults = reader.faults();
  return view;
}

}  // namespace korvane::tapi::host
