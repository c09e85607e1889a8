// The provider's UI library, as TAPI runs it for an application: the library the provider
// named (TSPI_providerUIIdentify), found beside the provider unless the name is absolute,
// loaded by trusted path and never unloaded, each TUISPI entry point called on the caller's
// thread with the callback that routes to TSPI_providerGenericDialogData.
#include <dlfcn.h>

#include "host_core.h"
#include "korvane/platform/bstr.h"
#include "korvane/tapi/client/ui_callback.h"
#include "korvane/tapi/host/tapi_host.h"

namespace korvane::tapi::host {
namespace {

using ProviderDialog = LONG (*)(TUISPIDLLCALLBACK, HWND, DWORD);
using DeviceDialog = LONG (*)(TUISPIDLLCALLBACK, DWORD, HWND, LPCWSTR);

// The entry point of the loaded UI library; null when there is none.
void* UiEntryPoint(TapiHost::Core& core, const char* exportName) {
  if (core.uiName.empty()) return nullptr;
  std::filesystem::path path(platform::Utf16ToAnsi(core.uiName));
  if (!path.is_absolute()) path = core.library.path.parent_path() / path;
  std::string error;
  void* handle = LoadTrustedLibrary(path, &error);
  if (handle == nullptr) {
    core.RecordFault(error);
    return nullptr;
  }
  return ::dlsym(handle, exportName);
}

LONG CallProviderDialog(TapiHost::Core& core, const char* exportName) {
  auto dialog = reinterpret_cast<ProviderDialog>(UiEntryPoint(core, exportName));
  if (dialog == nullptr) return LINEERR_OPERATIONUNAVAIL;
  return dialog(&client::UiCallbackToHost, nullptr, core.options.permanentProviderId);
}

LONG CallDeviceDialog(TapiHost::Core& core, const char* exportName, DWORD deviceId,
                      const std::u16string& deviceClass, LONG unavailable) {
  auto dialog = reinterpret_cast<DeviceDialog>(UiEntryPoint(core, exportName));
  if (dialog == nullptr) return unavailable;
  return dialog(&client::UiCallbackToHost, deviceId, nullptr,
                deviceClass.empty() ? nullptr : deviceClass.c_str());
}

}  // namespace

LONG TapiHost::ProviderInstall() { return CallProviderDialog(*core_, "TUISPI_providerInstall"); }
LONG TapiHost::ProviderRemove() { return CallProviderDialog(*core_, "TUISPI_providerRemove"); }
LONG TapiHost::ProviderConfig() { return CallProviderDialog(*core_, "TUISPI_providerConfig"); }

LONG TapiHost::LineConfigDialog(DWORD lineId, std::u16string_view deviceClass) {
  return CallDeviceDialog(*core_, "TUISPI_lineConfigDialog", lineId, std::u16string(deviceClass),
                          LINEERR_OPERATIONUNAVAIL);
}

LONG TapiHost::PhoneConfigDialog(DWORD phoneId, std::u16string_view deviceClass) {
  return CallDeviceDialog(*core_, "TUISPI_phoneConfigDialog", phoneId, std::u16string(deviceClass),
                          PHONEERR_OPERATIONUNAVAIL);
}

}  // namespace korvane::tapi::host
