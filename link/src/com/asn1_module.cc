/*
 * Serves the registration and creation of one class to a COM-like loader. A class object request
 * passes the class id check and ends at a single static factory, which hands creation on to
 * CAsn1Connection. Unloading is allowed when neither a live object nor a server lock remains.
 * Registering and unregistering build their data through the same two helpers, so removal
 * addresses the same class and event source key that were written.
 */
#include "asn1_module.h"

#include <atomic>

#include "asn1_connection_impl.h"
#include "com_edge.h"
#include "engine/event_log_source.h"
#include "korvane/platform/com.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/registry.h"

namespace korvane::link {
namespace {

using platform::HRESULT;

// Raised and lowered by LockServer and read by DllCanUnloadNow; a count other than 0 keeps the
// library loaded.
std::atomic<int> serverLocks{0};

class Asn1ConnectionFactory final : public platform::IClassFactory {
 public:
  HRESULT QueryInterface(const platform::IID& iid, void** object) override {
    // No AddRef follows a successful query, because this object's counts are fixed and its
    // lifetime is that of the library.
    if (object == nullptr) return E_POINTER;
    if (iid == platform::IID_IUnknown || iid == platform::IID_IClassFactory) {
      *object = static_cast<platform::IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // One static factory per process: counting is not needed.
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }

  HRESULT CreateInstance(platform::IUnknown* outer, const platform::IID& iid,
                         void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The out pointer is already null here, so a refused caller is not left with a stale value.
    if (outer != nullptr) return platform::CLASS_E_NOAGGREGATION;
    return CAsn1Connection::CreateInstance(iid, object);
  }
  HRESULT LockServer(bool lock) override {
    serverLocks += lock ? 1 : -1;
    return S_OK;
  }
};

Asn1ConnectionFactory factory;

platform::InprocServerRegistration Registration() {
  platform::InprocServerRegistration registration;
  registration.clsid = CLSID_Asn1Connection;
  registration.description = kAsn1ClassName;
  registration.prog_id = kAsn1ProgId;
  registration.version_independent_prog_id = kAsn1VersionIndependentProgId;
  registration.threading_model = "Both";
  registration.type_library = LIBID_ASN1Lib;
  registration.programmable = true;
  // The address of a function inside this library leads to the library's own path, whatever
  // process has loaded it.
  registration.module = platform::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
  return registration;
}

std::string EventSourceKey() {
  return std::string(platform::kEventLogApplicationKey) + "\\" + std::string(kAsn1EventSource);
}

HRESULT RegisterEventSource(const std::string& module) {
  platform::RegKey key;
  // The chain stops at the first step that fails; values written before it stay in the key.
  if (platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, EventSourceKey(), &key) != 0 ||
      key.SetString("EventMessageFile", module) != 0 ||
      key.SetString("CategoryMessageFile", module) != 0 || key.SetDword("TypesSupported", 7) != 0 ||
      key.SetDword("CategoryCount", 1) != 0) {
    return platform::SELFREG_E_CLASS;
  }
  return S_OK;
}

}  // namespace
}  // namespace korvane::link

using korvane::platform::HRESULT;

extern "C" HRESULT DllGetClassObject(const korvane::platform::CLSID& clsid,
                                     const korvane::platform::IID& iid, void** object) {
  return korvane::link::CallAtComEdge([&] {
    if (object == nullptr) return korvane::platform::E_POINTER;
    *object = nullptr;
    if (clsid != korvane::link::CLSID_Asn1Connection) {
      return korvane::platform::CLASS_E_CLASSNOTAVAILABLE;
    }
    return korvane::link::factory.QueryInterface(iid, object);
  });
}

extern "C" HRESULT DllCanUnloadNow() {
  bool idle = korvane::link::LiveAsn1ConnectionsForModule() == 0 && korvane::link::serverLocks == 0;
  return idle ? korvane::platform::S_OK : korvane::platform::S_FALSE;
}

extern "C" HRESULT DllRegisterServer() {
  try {
    auto registration = korvane::link::Registration();
    HRESULT hr = korvane::platform::RegisterInprocServer(registration);
    // The event source is written only after the class is registered, and it uses the same module
    // path.
    if (hr != korvane::platform::S_OK) return hr;
    return korvane::link::RegisterEventSource(registration.module.string());
  } catch (...) {
    return korvane::platform::SELFREG_E_CLASS;
  }
}

extern "C" HRESULT DllUnregisterServer() {
  try {
    HRESULT hr = korvane::platform::UnregisterInprocServer(korvane::link::Registration());
    korvane::platform::RegDeleteTree(korvane::platform::HKEY_LOCAL_MACHINE,
                                     korvane::link::EventSourceKey());
    // The result speaks for the class alone; the event source key is deleted whatever hr says.
    return hr;
  } catch (...) {
    return korvane::platform::SELFREG_E_CLASS;
  }
}
