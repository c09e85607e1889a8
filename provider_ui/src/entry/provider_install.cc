// TUISPI_providerInstall and its duplicate check.
#include <new>
#include <vector>

#include "korvane/platform/registry.h"
#include "korvane/provider/provider_key.h"
#include "korvane/provider_ui/dialog_runner.h"
#include "korvane/provider_ui/entry_points.h"
#include "korvane/provider_ui/tapi_answers.h"
#include "korvane/provider_ui/ui_app.h"
#include "korvane/widgets/dialog_ids.h"

namespace korvane::provider_ui {
namespace {

using tapi::DWORD;
using tapi::LONG;

// The high word is the major and the low word the minor version, so this asks for the list as of
// 2.0.
constexpr DWORD kProviderListApiVersion = 0x00020000;

// "Modus" of a fresh install: System, Port and MorvaVostrim.
void ApplyModus(provider::CXeltReg& store) {
  std::string modus;
  store.ReadRegString("Modus", modus);
  store.m_iPort = 9;
  if (modus == "Alone") {
    store.m_iSystem = 2;
    store.m_byIsMorvaVostrim = 4;
  } else if (modus == "Tessival") {
    store.m_iSystem = 3;
    store.m_byIsMorvaVostrim = 0;
  } else {  // "Vostrim", empty or anything else
    store.m_iSystem = 3;
    store.m_byIsMorvaVostrim = 2;
  }
}

// Compares as unsigned, so a negative value counts as very long and stays. With a minimum of 3000,
// 500 becomes 3000, while 5000 and -1 are kept.
void RaiseTo(std::int32_t& milliseconds, std::uint32_t minimum) {
  if (static_cast<std::uint32_t>(milliseconds) < minimum) {
    milliseconds = static_cast<std::int32_t>(minimum);
  }
}

// Releasing a thread gets at least 3 s and creating one at least 20 s; longer stored values stay.
void RaiseThreadTimeOuts(provider::CXeltReg& store) {
  RaiseTo(store.m_iReleaseDispatchThreadTimeOut, 3000);
  RaiseTo(store.m_iCreateDispatchThreadTimeOut, 20000);
  RaiseTo(store.m_iReleaseTimerThreadTimeOut, 3000);
  RaiseTo(store.m_iCreateTimerThreadTimeOut, 20000);
}

// A save that fails is told by the store's flags and trace; the install goes on.
void SaveStore(provider::CXeltReg& store) {
  // Only std::exception is held back. Anything else reaches Guarded and ends the install with its
  // failure value.
  try {
    store.Save(1);
  } catch (const std::exception& e) {
    UiTrace(std::string("TUISPI_providerInstall: save failed: ") + e.what());
  }
}

// The provider key's "UILevel", 0 without key or value. The key is only read.
std::uint32_t UiLevel() {
  // The default of 0 lets the dialogs appear, since only level 2 suppresses them.
  platform::RegKey key;
  std::uint32_t level = 0;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, provider::kProviderRegistryKey,
                             platform::RegAccess::Read, &key) == platform::ERROR_SUCCESS) {
    key.QueryDword("UILevel", &level);
  }
  return level;
}

}  // namespace

// Asks TAPI for its provider list and answers 0 when providerFile is not in it. The library object
// must live until the return, because getProviderList points into it.
LONG ProviderInstall(std::string_view providerFile) {
  const std::unique_ptr<Tapi32Library> library = Tapi32Library::Open();
  if (!library) return tapi::LINEERR_OPERATIONFAILED;
  auto* getProviderList = library->Find<decltype(::lineGetProviderList)>("lineGetProviderList");
  if (getProviderList == nullptr) return tapi::LINEERR_OPERATIONFAILED;

  std::vector<std::uint8_t> buffer;
  DWORD size = sizeof(tapi::LINEPROVIDERLIST);
  // The first pass offers only the fixed header and learns the full size, the second fetches the
  // list. If 400 bytes are needed, size becomes 400 and the second pass stops at the break,
  // provided that 400 is still enough.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      // Zero-filled on each pass, so fields the call does not write read as 0.
      buffer.assign(size, 0);
    } catch (const std::bad_alloc&) {
      return tapi::LINEERR_NOMEM;
    }
    auto* list = reinterpret_cast<tapi::LINEPROVIDERLIST*>(buffer.data());
    list->dwTotalSize = size;
    const LONG result = getProviderList(kProviderListApiVersion, list);
    if (result != 0) return result;
    const DWORD needed = list->dwNeededSize;
    if (needed <= list->dwTotalSize) break;
    // Limits the allocation, because the size comes from the answer.
    if (needed > kMaxTapiAnswerSize) return tapi::LINEERR_NOMEM;
    size = needed;
  }
  return ProviderListHasFile(buffer, providerFile) ? tapi::LINEERR_NOMULTIPLEINSTANCE : 0;
}

}  // namespace korvane::provider_ui

using namespace korvane::provider_ui;

// The result is that of the duplicate check, whatever the dialogs return. Loading, raising the
// timeouts and saving happen even when the check fails; the modus and the dialogs depend on its
// success.
extern "C" [[gnu::visibility("default")]] korvane::tapi::LONG TUISPI_providerInstall(
    korvane::tapi::TUISPIDLLCALLBACK lpfnUIDLLCallback, korvane::tapi::HWND hwndOwner,
    korvane::tapi::DWORD dwPermanentProviderID) {
  return Guarded("TUISPI_providerInstall", korvane::tapi::LINEERR_OPERATIONFAILED, [&] {
    UiTrace("TUISPI_providerInstall, dwPermanentProviderID = " +
            std::to_string(dwPermanentProviderID));
    CSettings& settings = EnterEntryPoint(lpfnUIDLLCallback, dwPermanentProviderID);
    QWidget* owner = CTAPI_Quarn_UIApp::OwnerOf(hwndOwner);
    const korvane::tapi::LONG check = ProviderInstall(kProviderFileName);
    UiTrace("TUISPI_providerInstall, ProviderInstall = " + std::to_string(check));
    korvane::provider::CXeltReg& store = CSettings::GetInstance()->Store();
    store.Load();
    const bool registryMode = store.IsRegistryBacked();
    // A failed check, such as a provider that is already listed, keeps the loaded system and port.
    if (check == 0 && !registryMode) ApplyModus(store);
    RaiseThreadTimeOuts(store);
    // Saved before the dialog opens, so that the Load after a cancelled sheet finds the modus and
    // timeouts set above.
    SaveStore(store);
    if (check == 0 && UiLevel() != 2) {
      std::string masterQvr;
      store.ReadRegString("MasterQvr", masterQvr);
      if (registryMode) {
        Dialogs().RunRegistryDialog(owner, 1);
      } else if (masterQvr.empty()) {
        const int result = Dialogs().RunPropertySheet(owner, kAllLines);
        // Cancelled, or changes the user chose not to save: what the pages had put into
        // the store in memory is not to be written now.
        if (result != korvane::widgets::IDOK || settings.m_bModified != 0) {
          settings.Store().Load();
        }
      }
    }
    // Writes what the dialog left in the store or, after a cancelled sheet, what was just loaded
    // again.
    SaveStore(settings.Store());
    return check;
  });
}
