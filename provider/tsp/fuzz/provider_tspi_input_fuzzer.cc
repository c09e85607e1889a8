// Input from outside into the provider's entry points: a configuration snapshot as the UI
// hands it over (TSPI_providerGenericDialogData) and device configurations with their
// classes (TSPI_lineSetDevConfig, TSPI_lineGetDevConfig). The provider is started once with
// a few stations; every input then goes to one entry point, chosen by its first byte:
//   0: the rest as a snapshot (repeated to the record's size, or as it comes), object
//      type and id from its next bytes;
//   1: a device configuration (size as it comes) for device byte 1 with class byte 2;
//   2: lineGetDevConfig of device byte 1, class byte 2, into byte 3's buffer size;
//   3: phoneSetDisplay of the first station's phone: row byte 1 (odd: 1), column byte 2,
//      byte 3 chooses text and size (0: the rest with its size, 1: none, 2: a size without
//      text, 3: the rest with a size of byte 4);
//   4: phoneSetData of data id byte 1 with the rest, then phoneGetData of byte 2's size.
// Whatever it is, the provider must not read or write outside the buffers and its tables
// must stay consistent (a free neutral line is never assigned at the same time).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_record/xelt_cfg.h"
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
  bPhase3Csta = true;
  LineTable[0] = std::make_unique<LINE_STRUCTURE>();
  LineTable[0]->lpfnEventProc = &IgnoreDevice;
  LineTable[0]->bInService = 1;
  LineTable[0]->CrossRefID.Assign("\x01\x02", 2);
  Require(TSPI_phoneOpen(PhoneDeviceID[0], nullptr, &firstPhone, 0x20002, &IgnorePhone) == 0);
  Require(PhoneTable[0] != nullptr);
}

void StartOnce() {
  static const bool started = [] {
    XeltCfg.dwTrace = 0;
    XeltCfg.dwSystem = 2;
    XeltCfg.dwPort = 9;
    XeltCfg.dwNumStations = 3;
    for (tapi::DWORD i = 0; i < 3; ++i) {
      std::snprintf(XeltCfg.szStationID[i], kStationIdSize, "%u", 100 + i);
      std::snprintf(XeltCfg.szStationName[i], kStationNameSize, "Station %u", i);
    }
    lpfnLineCreateProc = &IgnoreDevice;
    lpfnPhoneCreateProc = &IgnorePhone;
    Require(TSPI_providerInit(0x20002, 1, 0, 0, 3, 3, &IgnoreCompletion, nullptr) == 0);
    OpenFirstPhone();
    return true;
  }();
  (void)started;
}

// Every offered slot gets its TAPI id at once, as the host does.
void NumberOfferedDevices() {
  for (tapi::DWORD i = 0; i < kMaxStations; ++i) {
    if (LineDeviceID[i] == kDeviceOfferedByNeutralFactory) TSPI_providerCreateLineDevice(i, i);
    if (PhoneDeviceID[i] == kDeviceOfferedByNeutralFactory) TSPI_providerCreatePhoneDevice(i, i);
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
    Require(::strnlen(XeltCfg.szStationName[i], kStationNameSize) < kStationNameSize);
  }
}

void SetDevConfig(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  std::vector<std::uint8_t> config(data + 2, data + size);
  TSPI_lineSetDevConfig(data[0] % 8, config.empty() ? nullptr : config.data(),
                        static_cast<tapi::DWORD>(config.size()), kClasses[data[1] % kClassCount]);
  NumberOfferedDevices();
  for (tapi::DWORD i = 0; i < kMaxStations; ++i) {
    Require((NeutralLineFlags[i] & 3) != 3);
    Require(::strnlen(XeltCfg.szStationID[i], kStationIdSize) < kStationIdSize);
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
  if (PhoneTable[0]) Require(PhoneTable[0]->szDisplay.c_str()[kPhoneDisplaySize - 1] == '\0');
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

}  // namespace
}  // namespace korvane::provider

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::provider;
  StartOnce();
  if (size == 0) return 0;
  switch (data[0] % 5) {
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
      SetDisplay(data + 1, size - 1);
      break;
    default:
      SetAndGetData(data + 1, size - 1);
      break;
  }
  return 0;
}
