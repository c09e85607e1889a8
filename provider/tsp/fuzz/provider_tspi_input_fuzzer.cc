// Input from outside into the provider's entry points: a configuration snapshot as the UI
// hands it over (TSPI_providerGenericDialogData) and device configurations with their
// classes (TSPI_lineSetDevConfig, TSPI_lineGetDevConfig). The provider is started once with
// a few stations; every input then goes to one entry point, chosen by its first byte:
//   0: the rest as a snapshot (repeated to the record's size, or as it comes), object
//      type and id from its next bytes;
//   1: a device configuration (size as it comes) for device byte 1 with class byte 2;
//   2: lineGetDevConfig of device byte 1, class byte 2, into byte 3's buffer size;
//   3: the rest as a destination of UTF-16 units (little-endian pairs, no terminator
//      unless it holds one), converted and checked as the call-control requests do;
//   4: the rest as a forward list for lineForward (its own dwTotalSize is the buffer's size,
//      the entry's sizes and offsets as they come);
//   5: the rest as a device-specific block for lineDevSpecific (hdCall by byte 1) or, by
//      byte 1, lineDevSpecificFeature;
//   6: the line, address and call status of a line whose forwarding and call come from
//      the rest, into buffers of byte 1's size;
//   7: phoneSetDisplay of the first station's phone: row byte 1 (odd: 1), column byte 2,
//      byte 3 chooses text and size (0: the rest with its size, 1: none, 2: a size without
//      text, 3: the rest with a size of byte 4);
//   8: phoneSetData of data id byte 1 with the rest, then phoneGetData of byte 2's size.
//   9: the rest as LINECALLPARAMS (its dwTotalSize the rest's size, every offset as it comes)
//      of a transfer set-up (one-step target included) and of a conference set-up from a
//      connected call of station 0 (its line put back as it was afterwards).
// Whatever it is, the provider must not read or write outside the buffers and its tables
// must stay consistent (a free neutral line is never assigned at the same time).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/provider_tsp/dial_string.h"
#include "korvane/provider_tsp/provider_store.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {
namespace {

constexpr const char16_t* kClasses[] = {u"tapi/line",
                                        u"tapi/phone",
                                        u"tapi/line/neutral/free",
                                        u"tapi/phone/neutral/free",
                                        u"tapi/line/neutral/assigned",
                                        u"tapi/phone/neutral/assigned",
                                        u"TAPI/LINE",
                                        u""};
constexpr std::size_t kClassCount = sizeof kClasses / sizeof kClasses[0];

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

void IgnoreDevice(tapi::HTAPILINE, tapi::HTAPICALL, tapi::DWORD, tapi::DWORD_PTR, tapi::DWORD_PTR,
                  tapi::DWORD_PTR) {}
void IgnorePhone(tapi::HTAPIPHONE, tapi::DWORD, tapi::DWORD_PTR, tapi::DWORD_PTR, tapi::DWORD_PTR) {
}
void IgnoreCompletion(tapi::DWORD, tapi::LONG) {}

// The first station's line in service (as its monitor would leave it) and its phone open.
tapi::HDRVPHONE firstPhone = nullptr;
void OpenFirstPhone() {
  Core().bPhase3Csta = true;
  Core().LineTable[0]->bInService = 1;
  Core().LineTable[0]->CrossRefID.Assign("\x01\x02", 2);
  Require(TSPI_phoneOpen(Core().PhoneDeviceID[0], nullptr, &firstPhone, 0x20002, &IgnorePhone) ==
          0);
  Require(Core().PhoneTable[0] != nullptr);
}

void StartOnce() {
  static const bool started = [] {
    Core().XeltCfg.dwTrace = 0;
    Core().XeltCfg.dwSystem = 2;
    Core().XeltCfg.dwPort = 9;
    Core().XeltCfg.dwNumStations = 3;
    for (tapi::DWORD i = 0; i < 3; ++i) {
      std::snprintf(Core().XeltCfg.szStationID[i], kStationIdSize, "%u", 100 + i);
      std::snprintf(Core().XeltCfg.szStationName[i], kStationNameSize, "Station %u", i);
    }
    Core().lpfnLineCreateProc = &IgnoreDevice;
    Core().lpfnPhoneCreateProc = &IgnorePhone;
    InstallProviderStore();  // as the module's load does
    Require(TSPI_providerInit(0x20002, 1, 0, 0, 3, 3, &IgnoreCompletion, nullptr) == 0);
    // Station 0's line is open with its extension selected, as an application leaves it.
    Core().LineTable[0] = std::make_unique<LINE_STRUCTURE>();
    InitLineStructure(*Core().LineTable[0], 0);
    Core().LineTable[0]->lpfnEventProc = &IgnoreDevice;
    Core().LineTable[0]->dwExtVersion = 0x18000;
    OpenFirstPhone();
    return true;
  }();
  (void)started;
}

// Every offered slot gets its TAPI id at once, as the host does.
void NumberOfferedDevices() {
  for (tapi::DWORD i = 0; i < kMaxStations; ++i) {
    if (Core().LineDeviceID[i] == kDeviceOfferedByNeutralFactory)
      TSPI_providerCreateLineDevice(i, i);
    if (Core().PhoneDeviceID[i] == kDeviceOfferedByNeutralFactory)
      TSPI_providerCreatePhoneDevice(i, i);
  }
}

void DialogData(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> record(kXeltCfgSize);
  const bool whole = size > 2 && (data[0] & 1);
  if (size != 0 && whole) {
    for (std::size_t at = 0; at < record.size(); ++at) record[at] = data[at % size];
    TSPI_providerGenericDialogData(data[1] % 4, data[1] % 5, record.data(), kXeltCfgSize);
  } else {
    std::vector<std::uint8_t> copy(data, data + size);
    TSPI_providerGenericDialogData(0, 3, copy.empty() ? nullptr : copy.data(),
                                   static_cast<tapi::DWORD>(copy.size()));
  }
  for (tapi::DWORD i = 0; i < kMaxStations; ++i) {
    Require(::strnlen(Core().XeltCfg.szStationName[i], kStationNameSize) < kStationNameSize);
  }
}

void SetDevConfig(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  std::vector<std::uint8_t> config(data + 2, data + size);
  TSPI_lineSetDevConfig(data[0] % 8, config.empty() ? nullptr : config.data(),
                        static_cast<tapi::DWORD>(config.size()), kClasses[data[1] % kClassCount]);
  NumberOfferedDevices();
  for (tapi::DWORD i = 0; i < kMaxStations; ++i) {
    Require((Core().NeutralLineFlags[i] & 3) != 3);
    Require(::strnlen(Core().XeltCfg.szStationID[i], kStationIdSize) < kStationIdSize);
  }
}

void GetDevConfig(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const tapi::DWORD total = data[2];
  std::vector<std::uint8_t> buffer(std::max<std::size_t>(total, sizeof(tapi::VARSTRING)));
  auto* config = reinterpret_cast<tapi::VARSTRING*>(buffer.data());
  config->dwTotalSize = std::max<tapi::DWORD>(total, sizeof(tapi::VARSTRING));
  if (TSPI_lineGetDevConfig(data[0] % 8, config, kClasses[data[1] % kClassCount]) == 0) {
    Require(config->dwUsedSize <= config->dwTotalSize);
    Require(config->dwStringOffset + config->dwStringSize <= config->dwUsedSize);
  }
}

bool IsWholeUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size()) return false;
    at += length;
  }
  return true;
}

// The text is read only up to its terminator or as far as it needs: the buffer holds the
// units and nothing after them, so the sanitizer sees any read beyond.
void Destination(const std::uint8_t* data, std::size_t size) {
  std::vector<char16_t> wide(size / 2);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  if (wide.empty() || std::find(wide.begin(), wide.end(), u'\0') == wide.end()) {
    if (wide.size() < kDialStringSize) wide.push_back(u'\0');  // only a long text may lack one
  }
  const DialString text(wide.data());
  const std::string_view view = text.View();
  Require(view.size() < kDialStringSize && text.c_str()[view.size()] == '\0');
  Require(IsWholeUtf8(view));
  const tapi::LONG dialable = IsDialableAddress(text);
  Require(dialable == 0 || dialable == tapi::LINEERR_INVALADDRESS ||
          dialable == tapi::LINEERR_INVALPOINTER || dialable == tapi::LINEERR_DIALPROMPT ||
          dialable == tapi::LINEERR_DIALBILLING || dialable == tapi::LINEERR_DIALQUIET ||
          dialable == tapi::LINEERR_DIALDIALTONE);
  Require(!text.TooLong() || dialable != 0);
  const std::string digits = FilterDialDigits(view);
  Require(digits.size() <= view.size());
  Require(dialable != 0 || !digits.empty());
  Require(FilterDecimalDigits(digits).size() <= digits.size());
}

// A copy of the bytes in a buffer of at least `minimum` bytes, DWORD-aligned, whose first
// DWORD is the buffer's size (TAPI's contract for its structures).
std::vector<tapi::DWORD> Structure(const std::uint8_t* data, std::size_t size,
                                   std::size_t minimum) {
  const std::size_t bytes = std::max(size, minimum);
  std::vector<tapi::DWORD> buffer((bytes + 3) / 4, 0);
  std::memcpy(buffer.data(), data, size);
  buffer[0] = static_cast<tapi::DWORD>(bytes);
  return buffer;
}

tapi::HDRVLINE OpenLine() { return HdLineOf(Core().LineTable[0].get()); }

void Forward(const std::uint8_t* data, std::size_t size) {
  std::vector<tapi::DWORD> list = Structure(data, size, 4);
  tapi::HDRVCALL consult = nullptr;
  TSPI_lineForward(1, OpenLine(), 1, 0, reinterpret_cast<tapi::LINEFORWARDLIST*>(list.data()), 0,
                   nullptr, &consult, nullptr);
  Require(consult == nullptr);
}

void DevSpecific(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  std::vector<std::uint8_t> block(data + 1, data + size);
  // The ACD auto flag is saved by the configuration store: not the provider's input handling.
  constexpr std::uint8_t kAcdAutoFlag[] = {0xFC, 0xFC, 0xFC, 0xFC};
  if (block.size() >= 4 && std::memcmp(block.data(), kAcdAutoFlag, 4) == 0) return;
  void* params = block.empty() ? nullptr : block.data();
  const auto blockSize = static_cast<tapi::DWORD>(block.size());
  LINE_STRUCTURE& line = *Core().LineTable[0];
  switch (data[0] % 4) {
    case 0:
      TSPI_lineDevSpecific(2, OpenLine(), 0, nullptr, params, blockSize);
      break;
    case 1:
      TSPI_lineDevSpecific(2, OpenLine(), 0, HdCallOf(line, data[0] % MAX_CALLS), params,
                           blockSize);
      break;
    case 2:
      TSPI_lineDevSpecificFeature(2, OpenLine(), 0, params, blockSize);
      break;
    default:
      TSPI_lineDevSpecificFeature(2, OpenLine(), 0xC00000F6, params, blockSize);
      break;
  }
  Require(::strnlen(line.szFirstDestinationCallNumber[data[0] % MAX_CALLS].c_str(), kNumberSize) <
          kNumberSize);
}

void Status(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  LINE_STRUCTURE& line = *Core().LineTable[0];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  line.szForwardDestination.Assign(text);
  line.bDoNotDisturb = data[1] & 1;
  ResetCallSlot(line, 0);
  line.dwCallState[0] = tapi::LINECALLSTATE_CONNECTED;
  line.CGPN[0].Assign(text);
  line.szTrunk[0].Assign(text);
  line.szChargeInfo[0].Assign(text);
  const tapi::DWORD total = data[0] * 4u;
  std::vector<tapi::DWORD> buffer(std::max<std::size_t>(total, 400) / 4 + 1, 0);
  buffer[0] = total;
  TSPI_lineGetLineDevStatus(OpenLine(), reinterpret_cast<tapi::LINEDEVSTATUS*>(buffer.data()));
  Require(buffer[2] <= std::max<tapi::DWORD>(total, sizeof(tapi::LINEDEVSTATUS)));
  buffer.assign(buffer.size(), 0);
  buffer[0] = total;
  TSPI_lineGetAddressStatus(OpenLine(), 0,
                            reinterpret_cast<tapi::LINEADDRESSSTATUS*>(buffer.data()));
  Require(buffer[2] <= std::max<tapi::DWORD>(total, sizeof(tapi::LINEADDRESSSTATUS)));
  buffer.assign(buffer.size(), 0);
  buffer[0] = total;
  TSPI_lineGetCallInfo(HdCallOf(line, 0), reinterpret_cast<tapi::LINECALLINFO*>(buffer.data()));
  Require(buffer[2] <= std::max<tapi::DWORD>(total, sizeof(tapi::LINECALLINFO)));
}

void SetDisplay(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  std::vector<std::uint8_t> text(data + 4, data + size);
  const std::uint8_t* pointer = text.empty() ? nullptr : text.data();
  auto length = static_cast<tapi::DWORD>(text.size());
  switch (data[2] % 4) {
    case 1:
      pointer = nullptr;
      length = 0;
      break;
    case 2:
      pointer = nullptr;
      break;
    case 3:
      length = std::min<tapi::DWORD>(length, data[3]);
      break;
    default:
      break;
  }
  TSPI_phoneSetDisplay(1, firstPhone, data[0] % 2, data[1],
                       reinterpret_cast<tapi::LPCWSTR>(pointer), length);
  if (Core().PhoneTable[0])
    Require(Core().PhoneTable[0]->szDisplay.c_str()[kPhoneDisplaySize - 1] == '\0');
}

void SetAndGetData(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  std::vector<std::uint8_t> block(data + 2, data + size);
  TSPI_phoneSetData(1, firstPhone, data[0] % 10, block.empty() ? nullptr : block.data(),
                    static_cast<tapi::DWORD>(block.size()));
  std::vector<std::uint8_t> read(std::size_t{data[1]} * 2);
  TSPI_phoneGetData(firstPhone, data[0] % 10, read.empty() ? nullptr : read.data(),
                    static_cast<tapi::DWORD>(read.size()));
}

// Station 0's line, open with one connected call, the active one, in slot 0.
LINE_STRUCTURE& LineWithConnectedCall() {
  auto line = std::make_unique<LINE_STRUCTURE>();
  line->lpfnEventProc = &IgnoreDevice;
  for (DWORD i = 0; i < MAX_CALLS; ++i) ResetCallSlot(*line, i);
  line->ConfMembers.fill(kNoCall);
  line->dwCallState[0] = tapi::LINECALLSTATE_CONNECTED;
  line->dwCallStateMode[0] = tapi::LINECONNECTEDMODE_CONFIRMED;
  line->htCall[0] = reinterpret_cast<tapi::HTAPICALL>(std::uintptr_t{0x10});
  line->CallID[0].Assign("C0", 2);
  line->ActiveCall = 0;
  Core().LineTable[0] = std::move(line);
  return *Core().LineTable[0];
}

void CallParams(const std::uint8_t* data, std::size_t size) {
  // The structure is as long as its dwTotalSize says; shorter than its fixed part too.
  std::vector<std::uint8_t> bytes(data, data + size);
  bytes.resize(std::max<std::size_t>(bytes.size(), sizeof(tapi::DWORD)));
  const auto total = static_cast<tapi::DWORD>(bytes.size());
  std::memcpy(bytes.data(), &total, sizeof total);
  auto* params = reinterpret_cast<tapi::LINECALLPARAMS*>(bytes.data());
  const auto htConsult = reinterpret_cast<tapi::HTAPICALL>(std::uintptr_t{0x20});
  const auto htConf = reinterpret_cast<tapi::HTAPICALL>(std::uintptr_t{0x21});
  tapi::HDRVCALL consult = nullptr;
  tapi::HDRVCALL conf = nullptr;
  std::unique_ptr<LINE_STRUCTURE> opened = std::move(Core().LineTable[0]);
  for (int request = 0; request < 2; ++request) {
    Core().InvokeIDtable.Clear();
    LINE_STRUCTURE& line = LineWithConnectedCall();
    const tapi::HDRVCALL hdCall = HdCallOf(line, 0);
    if (request == 0) {
      TSPI_lineSetupTransfer(1, hdCall, htConsult, &consult, params);
    } else {
      TSPI_lineSetupConference(1, hdCall, nullptr, htConf, &conf, htConsult, &consult, 3, params);
    }
    Require(line.ConfCall == kNoCall || line.ConfCall == 1);
    Require(::strnlen(line.szOneStepTransferDestAddress[0].c_str(), kNumberSize) < kNumberSize);
  }
  Core().LineTable[0] = std::move(opened);
  Core().InvokeIDtable.Clear();
}

}  // namespace
}  // namespace korvane::provider

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::provider;
  StartOnce();
  if (size == 0) return 0;
  switch (data[0] % 10) {
    case 0:
      DialogData(data + 1, size - 1);
      break;
    case 1:
      SetDevConfig(data + 1, size - 1);
      break;
    case 2:
      GetDevConfig(data + 1, size - 1);
      break;
    case 3:
      Destination(data + 1, size - 1);
      break;
    case 4:
      Forward(data + 1, size - 1);
      break;
    case 5:
      DevSpecific(data + 1, size - 1);
      break;
    case 6:
      Status(data + 1, size - 1);
      break;
    case 7:
      SetDisplay(data + 1, size - 1);
      break;
    case 8:
      SetAndGetData(data + 1, size - 1);
      break;
    default:
      CallParams(data + 1, size - 1);
      break;
  }
  return 0;
}
