// The test UI library (korvane_tapi_test_ui): the TUISPI entry points a
// provider's UI library has, walking the client calls a real one makes through
// the tapi32 stand-in named in the registry, and reporting what it saw to the
// provider through the UI callback as text.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "korvane/platform/registry.h"
#include "korvane/tapi/tspi.h"

using namespace korvane::tapi;

#define KORVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Each pointer takes its type from the header's declaration, so a changed signature carries over
// by itself. A member must be spelled exactly like the exported function, because the same name is
// used for the symbol lookup.
struct Tapi32 {
  decltype(&::lineInitialize) lineInitialize;
  decltype(&::lineNegotiateAPIVersion) lineNegotiateAPIVersion;
  decltype(&::lineGetDevCaps) lineGetDevCaps;
  decltype(&::lineGetAddressCaps) lineGetAddressCaps;
  decltype(&::lineShutdown) lineShutdown;
  decltype(&::phoneInitialize) phoneInitialize;
  decltype(&::phoneNegotiateAPIVersion) phoneNegotiateAPIVersion;
  decltype(&::phoneOpen) phoneOpen;
  decltype(&::phoneGetID) phoneGetID;
  decltype(&::phoneClose) phoneClose;
  decltype(&::phoneShutdown) phoneShutdown;
};

// Returns true only when every pointer is set. After a false return the table may be partly
// filled, so callers must not use it.
bool LoadTapi32(Tapi32* tapi) {
  korvane::platform::RegKey key;
  std::string path;
  // The order matters: path[0] is read only once the path is known not to be empty. Requiring a
  // leading slash keeps dlopen from searching the library path for a bare name.
  if (korvane::platform::RegKey::Open(korvane::platform::HKEY_LOCAL_MACHINE,
                                      "Software\\Korvane\\Telephony",
                                      korvane::platform::RegAccess::Read, &key) != 0 ||
      key.QueryString("Tapi32Library", &path) != 0 || path.empty() || path[0] != '/') {
    return false;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a survey. The handle
  // is left open because the pointers stored below are valid only while the library is loaded.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
// Expands to two statements with a return from the enclosing function, so it works only as a full
// statement in a body, not under an if without braces.
#define KORVANE_RESOLVE(name)                                                  \
  tapi->name = reinterpret_cast<decltype(tapi->name)>(::dlsym(handle, #name)); \
  if (tapi->name == nullptr) return false;
  KORVANE_RESOLVE(lineInitialize)
  KORVANE_RESOLVE(lineNegotiateAPIVersion)
  KORVANE_RESOLVE(lineGetDevCaps)
  KORVANE_RESOLVE(lineGetAddressCaps)
  KORVANE_RESOLVE(lineShutdown)
  KORVANE_RESOLVE(phoneInitialize)
  KORVANE_RESOLVE(phoneNegotiateAPIVersion)
  KORVANE_RESOLVE(phoneOpen)
  KORVANE_RESOLVE(phoneGetID)
  KORVANE_RESOLVE(phoneClose)
  KORVANE_RESOLVE(phoneShutdown)
#undef KORVANE_RESOLVE
  return true;
}

// The initialize calls are given a callback, but the survey uses only what its calls return
// directly, so messages are dropped.
void IgnoreMessages(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

// Reads little-endian UTF-16 at a byte offset and keeps the low byte of each unit, which is exact
// only for characters up to 0xFF. The size is in bytes: 10 bytes holding "Line" and its terminator
// give four characters. A size of 0 or 1 gives an empty string, and an odd last byte is ignored.
std::string WideAt(const std::vector<DWORD>& storage, DWORD offset, DWORD size) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(storage.data());
  std::string text;
  for (DWORD i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[offset + i] | bytes[offset + i + 1] << 8);
    if (c == 0) break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

// Line 0's capabilities and address, phone 0's line: what a UI library asks.
std::string Survey(const Tapi32& tapi) {
  std::string report;
  HLINEAPP lineApp = nullptr;
  DWORD lines = 0;
  LONG result = tapi.lineInitialize(&lineApp, nullptr, &IgnoreMessages, nullptr, &lines);
  // Without a line handle nothing else can be asked, so the error code becomes the whole report.
  if (result != 0) return "lineInitialize=" + std::to_string(result);
  DWORD version = 0;
  LINEEXTENSIONID extension{};
  // The widest possible range leaves the choice of version to the library, and the capability
  // calls below pass on the version it chose.
  result = tapi.lineNegotiateAPIVersion(lineApp, 0, 0, 0xFFFFFFFF, &version, &extension);
  report += "lines=" + std::to_string(lines) + " version=" + std::to_string(version);
  std::vector<DWORD> caps(sizeof(LINEDEVCAPS) / 4, 0);
  // The first DWORD is dwTotalSize, which tells the callee how much room it may fill.
  caps[0] = sizeof(LINEDEVCAPS);
  result =
      tapi.lineGetDevCaps(lineApp, 0, version, 0, reinterpret_cast<LPLINEDEVCAPS>(caps.data()));
  auto* devCaps = reinterpret_cast<LINEDEVCAPS*>(caps.data());
  if (result == 0 && devCaps->dwNeededSize > devCaps->dwTotalSize) {
    // The size is saved first because assign clears the structure and may move it, which is also
    // why devCaps is set again. Rounding up keeps the tail: 241 bytes need 61 DWORDs, not 60.
    const DWORD needed = devCaps->dwNeededSize;
    caps.assign((needed + 3) / 4, 0);
    caps[0] = needed;
    devCaps = reinterpret_cast<LINEDEVCAPS*>(caps.data());
    result = tapi.lineGetDevCaps(lineApp, 0, version, 0, devCaps);
  }
  report += " devcaps=" + std::to_string(result);
  if (result == 0)
    report += " name=" + WideAt(caps, devCaps->dwLineNameOffset, devCaps->dwLineNameSize);
  // The 64 extra DWORDs leave 256 bytes for the strings behind the fixed part, so there is one
  // call and no regrowing. If it fails, the address is simply left out of the report.
  std::vector<DWORD> address(64 + sizeof(LINEADDRESSCAPS) / 4, 0);
  address[0] = static_cast<DWORD>(address.size() * 4);
  auto* addressCaps = reinterpret_cast<LINEADDRESSCAPS*>(address.data());
  result = tapi.lineGetAddressCaps(lineApp, 0, 0, version, 0, addressCaps);
  if (result == 0)
    report +=
        " address=" + WideAt(address, addressCaps->dwAddressOffset, addressCaps->dwAddressSize);
  tapi.lineShutdown(lineApp);

  HPHONEAPP phoneApp = nullptr;
  DWORD phones = 0;
  result = tapi.phoneInitialize(&phoneApp, nullptr, &IgnoreMessages, nullptr, &phones);
  // The line findings are kept when the phone side cannot start.
  if (result != 0) return report + " phoneInitialize=" + std::to_string(result);
  PHONEEXTENSIONID phoneExtension{};
  tapi.phoneNegotiateAPIVersion(phoneApp, 0, 0, 0xFFFFFFFF, &version, &phoneExtension);
  HPHONE phone = nullptr;
  result = tapi.phoneOpen(phoneApp, 0, &phone, version, 0, 0, PHONEPRIVILEGE_MONITOR);
  report += " phoneOpen=" + std::to_string(result);
  if (result == 0) {
    std::vector<DWORD> id(8, 0);
    id[0] = sizeof(VARSTRING);
    auto* deviceId = reinterpret_cast<VARSTRING*>(id.data());
    tapi.phoneGetID(phone, deviceId, "tapi/line");
    // The first call offers only the fixed header, to learn the full size. That size then becomes
    // the total for the second call, which fetches the data.
    const DWORD needed = deviceId->dwNeededSize;
    id[0] = needed;
    result = tapi.phoneGetID(phone, deviceId, "tapi/line");
    // dwStringOffset counts bytes while id is indexed in DWORDs, so an offset of 24 selects id[6].
    if (result == 0) report += " phoneline=" + std::to_string(id[deviceId->dwStringOffset / 4]);
    tapi.phoneClose(phone);
  }
  tapi.phoneShutdown(phoneApp);
  return report;
}

LONG Report(TUISPIDLLCALLBACK callback, DWORD objectId, const std::string& text) {
  // The callback takes a writable buffer, so it gets a private copy that lives until it returns.
  // The length leaves out the terminator, and the callback's result becomes the entry point's
  // result.
  std::string copy = text;
  return callback(objectId, TUISPIDLL_OBJECT_PROVIDERID, copy.data(),
                  static_cast<DWORD>(copy.size()));
}

}  // namespace

KORVANE_EXPORT LONG TUISPI_providerConfig(TUISPIDLLCALLBACK lpfnUIDLLCallback, HWND,
                                          DWORD dwPermanentProviderID) {
  Tapi32 tapi{};
  if (!LoadTapi32(&tapi)) return Report(lpfnUIDLLCallback, dwPermanentProviderID, "no tapi32");
  return Report(lpfnUIDLLCallback, dwPermanentProviderID, Survey(tapi));
}

KORVANE_EXPORT LONG TUISPI_providerInstall(TUISPIDLLCALLBACK lpfnUIDLLCallback, HWND,
                                           DWORD dwPermanentProviderID) {
  return Report(lpfnUIDLLCallback, dwPermanentProviderID, "install");
}

KORVANE_EXPORT LONG TUISPI_providerRemove(TUISPIDLLCALLBACK, HWND, DWORD) { return 0; }

// The device dialogs report their device and class.
KORVANE_EXPORT LONG TUISPI_lineConfigDialog(TUISPIDLLCALLBACK lpfnUIDLLCallback, DWORD dwDeviceID,
                                            HWND, LPCWSTR lpszDeviceClass) {
  // A string cannot be built from a null pointer, so a missing class counts as empty: device 3
  // then reports "lineconfig 3 " with the trailing space.
  const std::u16string wide = lpszDeviceClass != nullptr ? lpszDeviceClass : u"";
  return Report(
      lpfnUIDLLCallback, dwDeviceID,
      "lineconfig " + std::to_string(dwDeviceID) + " " + std::string(wide.begin(), wide.end()));
}

KORVANE_EXPORT LONG TUISPI_phoneConfigDialog(TUISPIDLLCALLBACK lpfnUIDLLCallback, DWORD dwDeviceID,
                                             HWND, LPCWSTR lpszDeviceClass) {
  const std::u16string wide = lpszDeviceClass != nullptr ? lpszDeviceClass : u"";
  return Report(
      lpfnUIDLLCallback, dwDeviceID,
      "phoneconfig " + std::to_string(dwDeviceID) + " " + std::string(wide.begin(), wide.end()));
}
