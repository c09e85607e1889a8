// Registration and removal of the program: the application id, the event source and the
// dispatcher's registry values.
#include "executable_path.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/service_identity.h"
#include "korvane/dispatcher/service_module.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {

namespace {

using platform::HKEY_CLASSES_ROOT;
using platform::RegKey;

// Every event type: error, warning, information.
constexpr std::uint32_t kEventTypesSupported = 7;

std::string AppIdKey() { return "AppID\\" + std::string(kAppId); }
std::string AppIdExecutableKey() { return "AppID\\" + std::string(kAppIdExecutable); }

// The keys that registration adds under HKCR\AppID (which itself is never removed).
void WriteAppIdKeys() {
  RegKey key;
  if (RegKey::Create(HKEY_CLASSES_ROOT, AppIdKey(), &key) == platform::ERROR_SUCCESS) {
    key.SetString("", kServiceName);
  }
  if (RegKey::Create(HKEY_CLASSES_ROOT, AppIdExecutableKey(), &key) == platform::ERROR_SUCCESS) {
    key.SetString("AppID", kAppId);
  }
}

}  // namespace

platform::HRESULT CServiceModule::RegisterServer(bool service) {
  Uninstall();  // an installed service goes away in both modes
  WriteAppIdKeys();
  RegKey appIds;
  RegKey appId;
  if (platform::LSTATUS s =
          RegKey::Open(HKEY_CLASSES_ROOT, "AppID", platform::RegAccess::Write, &appIds);
      s != platform::ERROR_SUCCESS) {
    return s;
  }
  if (platform::LSTATUS s = appIds.OpenSubKey(kAppId, platform::RegAccess::Write, &appId);
      s != platform::ERROR_SUCCESS) {
    return s;
  }
  appId.DeleteValue(kLocalServiceValue);
  RegisterEventLogSource(kServiceName, ExecutablePath().string(), kEventTypesSupported);
  if (service) {
    appId.SetString(kLocalServiceValue, kServiceName);
    appId.SetString("ServiceParameters", "-Service");
    Install();
  }
  return platform::S_OK;
}

platform::HRESULT CServiceModule::UnregisterServer() {
  // The values of the dispatcher's own key; the configuration is not loaded for this.
  RegKey qvr;
  if (RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\QVR", &qvr) ==
      platform::ERROR_SUCCESS) {
    for (const char* name : {"IP_ADDRESS", "LIB2", "LIB3"}) qvr.DeleteValue(name);
  } else {
    platform::OutputDebugString("Error deleting registry key\n");
  }
  platform::RegDeleteTree(HKEY_CLASSES_ROOT, AppIdKey());
  platform::RegDeleteTree(HKEY_CLASSES_ROOT, AppIdExecutableKey());
  Uninstall();
  return platform::S_OK;
}

}  // namespace korvane::dispatcher
