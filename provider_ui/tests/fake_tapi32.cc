// The scripted TAPI client library of fake_tapi32.h.
#include "fake_tapi32.h"

#include <cstring>

using namespace korvane::tapi;
using korvane::testing::FakeTapi32Script;

// C linkage keeps the plain names that dlsym looks up, and default visibility keeps them exported
// even in a build that hides symbols.
#define KORVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One script per loaded copy of the library, built on first use. It outlives a close and reopen as
// long as another handle keeps the library loaded, and nothing here resets its counters or call
// log.
FakeTapi32Script& Script() {
  static FakeTapi32Script script;
  return script;
}

// Application and phone handles: any non-null value.
HLINEAPP kLineApp = reinterpret_cast<HLINEAPP>(0x100);
// Its one user, phoneInitialize, is compiled out of the partial build, which would otherwise warn
// about an unused variable.
[[maybe_unused]] HPHONEAPP kPhoneApp = reinterpret_cast<HPHONEAPP>(0x200);

// The exported TAPI functions log before they choose a result, so calls that fail are in the list
// too.
void Call(const std::string& text) { Script().calls.push_back(text); }

}  // namespace

// Hands out the live script, not a copy: changes take effect on the next call. The library owns
// it, so the pointer is good only while the library stays loaded.
KORVANE_EXPORT FakeTapi32Script* KorvaneFakeTapi32() { return &Script(); }

// Answers in the TAPI manner: the caller passes a buffer with dwTotalSize set, reads dwNeededSize,
// and calls again with a larger one if needed. The layout is the fixed part, then one entry per
// file, then the zero-terminated names, so a single file "a.tsp" adds one entry and 6 bytes.
KORVANE_EXPORT LONG lineGetProviderList(DWORD, LPLINEPROVIDERLIST list) {
  Call("lineGetProviderList " + std::to_string(list->dwTotalSize));
  // A scripted failure leaves the caller's buffer untouched.
  if (Script().providerListResult != 0) return Script().providerListResult;
  const auto& files = Script().providerFiles;
  DWORD needed = sizeof(LINEPROVIDERLIST) + files.size() * sizeof(LINEPROVIDERENTRY);
  for (const auto& file : files) needed += file.size() + 1;
  // Saved first because the memset below also clears the caller's dwTotalSize.
  const DWORD total = list->dwTotalSize;
  std::memset(list, 0, sizeof *list);
  list->dwTotalSize = total;
  list->dwNeededSize = needed;
  list->dwUsedSize = sizeof(LINEPROVIDERLIST);
  // Too small a buffer is still a success: the provider count stays 0 and only dwNeededSize tells
  // the caller to retry.
  if (needed > total) return 0;
  auto* base = reinterpret_cast<std::uint8_t*>(list);
  // Offset of the next name, counted from the start of the list, not from the end of the entries.
  DWORD at = sizeof(LINEPROVIDERLIST) + files.size() * sizeof(LINEPROVIDERENTRY);
  for (std::size_t n = 0; n < files.size(); ++n) {
    // Provider ids count from 1, and the name size includes the terminating zero.
    const LINEPROVIDERENTRY entry{static_cast<DWORD>(n + 1),
                                  static_cast<DWORD>(files[n].size() + 1), at};
    std::memcpy(base + sizeof(LINEPROVIDERLIST) + n * sizeof entry, &entry, sizeof entry);
    std::memcpy(base + at, files[n].c_str(), files[n].size() + 1);
    at += files[n].size() + 1;
  }
  // Set only once every entry and name is in place, so a nonzero count means a complete list.
  list->dwNumProviders = static_cast<DWORD>(files.size());
  list->dwProviderListSize = static_cast<DWORD>(files.size() * sizeof(LINEPROVIDERENTRY));
  list->dwProviderListOffset = sizeof(LINEPROVIDERLIST);
  list->dwUsedSize = needed;
  return 0;
}

// Reports the number of scripted lines as the device count. The script's keys are the device ids,
// so they should run from 0 without gaps if a caller is to reach them all by counting. A scripted
// failure sets neither output and leaves lineApps as it was.
KORVANE_EXPORT LONG lineInitialize(LPHLINEAPP app, HINSTANCE, LINECALLBACK, LPCSTR,
                                   LPDWORD devices) {
  Call("lineInitialize");
  if (Script().lineInitializeResult != 0) return Script().lineInitializeResult;
  *app = kLineApp;
  *devices = static_cast<DWORD>(Script().lines.size());
  ++Script().lineApps;
  return 0;
}

// Ignores the version range asked for and accepts any device id, even one without a scripted line;
// an unknown id is refused only by the caps calls.
KORVANE_EXPORT LONG lineNegotiateAPIVersion(HLINEAPP, DWORD device, DWORD, DWORD, LPDWORD version,
                                            LPLINEEXTENSIONID) {
  Call("lineNegotiateAPIVersion " + std::to_string(device));
  if (Script().lineNegotiateResult != 0) return Script().lineNegotiateResult;
  *version = 0x00020002;
  return 0;
}

#ifndef KORVANE_FAKE_TAPI32_PARTIAL
// Writes the fixed part without looking at dwTotalSize, so the caller must provide at least
// sizeof(LINEDEVCAPS). The scripted failure goes before the check of the device id.
KORVANE_EXPORT LONG lineGetDevCaps(HLINEAPP, DWORD device, DWORD, DWORD, LPLINEDEVCAPS caps) {
  Call("lineGetDevCaps " + std::to_string(device));
  if (Script().lineDevCapsResult != 0) return Script().lineDevCapsResult;
  // find, not operator[], so that asking for an unknown device does not add a line to the script.
  const auto line = Script().lines.find(device);
  if (line == Script().lines.end()) return LINEERR_BADDEVICEID;
  caps->dwNeededSize = sizeof(LINEDEVCAPS);
  caps->dwUsedSize = sizeof(LINEDEVCAPS);
  caps->dwPermanentLineID = line->second.permanentLineId;
  return 0;
}
#endif

KORVANE_EXPORT LONG lineGetAddressCaps(HLINEAPP, DWORD device, DWORD, DWORD, DWORD,
                                       LPLINEADDRESSCAPS caps) {
  Call("lineGetAddressCaps " + std::to_string(device));
  const auto line = Script().lines.find(device);
  if (line == Script().lines.end()) return LINEERR_BADDEVICEID;
  // UTF-16, as the provider writes it and the stand-in hands it over.
  const std::u16string address(line->second.address.begin(), line->second.address.end());
  // Bytes, not characters, with the terminating zero: "4711" takes (4 + 1) * 2 = 10.
  const DWORD bytes = static_cast<DWORD>((address.size() + 1) * 2);
  const DWORD needed = sizeof(LINEADDRESSCAPS) + bytes;
  caps->dwNeededSize = needed;
  // As with the provider list, too small a buffer is a success that reports the needed size; the
  // address size and offset keep whatever the caller had there.
  if (needed > caps->dwTotalSize) {
    caps->dwUsedSize = sizeof(LINEADDRESSCAPS);
    return 0;
  }
  std::memcpy(reinterpret_cast<std::uint8_t*>(caps) + sizeof(LINEADDRESSCAPS), address.c_str(),
              bytes);
  caps->dwAddressSize = bytes;
  caps->dwAddressOffset = sizeof(LINEADDRESSCAPS);
  caps->dwUsedSize = needed;
  return 0;
}

// The handle is not checked. A lineApps of 0 at the end means that every successful lineInitialize
// was matched, a negative one that there were too many shutdowns.
KORVANE_EXPORT LONG lineShutdown(HLINEAPP) {
  Call("lineShutdown");
  --Script().lineApps;
  return 0;
}

#ifndef KORVANE_FAKE_TAPI32_PARTIAL
KORVANE_EXPORT LONG phoneInitialize(LPHPHONEAPP app, HINSTANCE, PHONECALLBACK, LPCSTR,
                                    LPDWORD devices) {
  Call("phoneInitialize");
  *app = kPhoneApp;
  *devices = static_cast<DWORD>(Script().phoneLines.size());
  ++Script().phoneApps;
  return 0;
}
#endif

KORVANE_EXPORT LONG phoneNegotiateAPIVersion(HPHONEAPP, DWORD device, DWORD, DWORD, LPDWORD version,
                                             LPPHONEEXTENSIONID) {
  Call("phoneNegotiateAPIVersion " + std::to_string(device));
  *version = 0x00020002;
  return 0;
}

// The log holds the device and the privilege, so "phoneOpen 3 1" is device 3 with privilege 1. The
// handle carries the device id: device 3 becomes 0x1003, which phoneGetID turns back into 3.
KORVANE_EXPORT LONG phoneOpen(HPHONEAPP, DWORD device, LPHPHONE phone, DWORD, DWORD, DWORD_PTR,
                              DWORD privilege) {
  Call("phoneOpen " + std::to_string(device) + " " + std::to_string(privilege));
  if (Script().phoneOpenResult != 0) return Script().phoneOpenResult;
  // Refusing unknown devices here is what lets phoneGetID look up the line of an open phone
  // without a check.
  if (Script().phoneLines.count(device) == 0) return PHONEERR_BADDEVICEID;
  *phone = reinterpret_cast<HPHONE>(static_cast<std::uintptr_t>(0x1000 + device));
  ++Script().openPhones;
  return 0;
}

// Logs the buffer size as well, so a test can follow how the caller's buffer grows from call to
// call.
KORVANE_EXPORT LONG phoneGetID(HPHONE phone, LPVARSTRING id, LPCSTR deviceClass) {
  Call("phoneGetID " + std::to_string(id->dwTotalSize) + " " + deviceClass);
  if (Script().phoneGetIdResult != 0) return Script().phoneGetIdResult;
  const DWORD device = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(phone) - 0x1000);
  const DWORD offset = Script().phoneIdStringOffset;
  const DWORD natural = offset + sizeof(DWORD);
  // The reported size can be scripted apart from the real one; whether the id is written depends
  // on the real one alone.
  id->dwNeededSize = Script().phoneIdNeededSize != 0 ? Script().phoneIdNeededSize : natural;
  id->dwStringFormat = STRINGFORMAT_BINARY;
  id->dwStringSize = sizeof(DWORD);
  id->dwStringOffset = offset;
  id->dwUsedSize = sizeof(VARSTRING);
  // An offset beyond the buffer is told but not written: the reader must not follow it.
  if (natural > id->dwTotalSize) return 0;
  const DWORD line = Script().phoneLines.at(device);
  // Copied bytewise because the scripted offset need not be aligned for a DWORD.
  std::memcpy(reinterpret_cast<std::uint8_t*>(id) + offset, &line, sizeof line);
  id->dwUsedSize = natural;
  return 0;
}

KORVANE_EXPORT LONG phoneClose(HPHONE) {
  Call("phoneClose");
  --Script().openPhones;
  return 0;
}

KORVANE_EXPORT LONG phoneShutdown(HPHONEAPP) {
  Call("phoneShutdown");
  --Script().phoneApps;
  return 0;
}
