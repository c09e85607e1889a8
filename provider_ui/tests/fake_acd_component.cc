// The scripted ACD component: one class, its factory, DllGetClassObject.
#include "fake_acd_component.h"

#include "korvane/platform/com.h"
#include "korvane/provider_ui/acd_component.h"

namespace korvane::testing {
namespace {

using platform::HRESULT;
using provider_ui::IAcdInfo;

// The test and the component share this object: KorvaneFakeAcd hands out its address, and the
// classes below read the figures from it at each call, so a change takes effect at once.
FakeAcdScript script;

class AcdInfo final : public IAcdInfo {
 public:
  // Counting here and in the destructor lets a test find an object that was never released.
  AcdInfo() { ++script.alive; }
  ~AcdInfo() { --script.alive; }

  HRESULT QueryInterface(const platform::IID& iid, void** object) override {
    if (iid == platform::IID_IUnknown || iid == provider_ui::IID_IAcdInfo) {
      *object = static_cast<IAcdInfo*>(this);
      // The caller receives a reference of its own and has to release it.
      AddRef();
      return platform::S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    // Kept in a local because the member is gone once the object has deleted itself.
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetTypeInfoCount(std::uint32_t*) override { return platform::E_NOTIMPL; }
  HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, void**) override { return platform::E_NOTIMPL; }
  HRESULT GetIDsOfNames(const platform::IID&, const char16_t**, std::uint32_t, std::uint32_t,
                        std::int32_t*) override {
    return platform::E_NOTIMPL;
  }
  HRESULT Invoke(std::int32_t, const platform::IID&, std::uint32_t, std::uint16_t, void*, void*,
                 void*, std::uint32_t*) override {
    return platform::E_NOTIMPL;
  }
  HRESULT GetAcdGroupCount(std::int32_t* count) override {
    *count = script.groups;
    return platform::S_OK;
  }
  HRESULT PutAcdGroupCount(std::int32_t) override { return platform::E_NOTIMPL; }
  HRESULT GetAgentCount(std::int32_t* count) override {
    *count = script.agents;
    // The figure is written even when the scripted result is a failure, so a caller has to go by
    // the result and not by the value.
    return script.agentsResult;
  }
  HRESULT PutAgentCount(std::int32_t) override { return platform::E_NOTIMPL; }
  HRESULT GetTapiEstablished(std::int32_t* established) override {
    *established = script.tapiEstablished;
    return platform::S_OK;
  }

 private:
  std::uint32_t references_ = 0;
};

class Factory final : public platform::IClassFactory {
 public:
  HRESULT QueryInterface(const platform::IID& iid, void** object) override {
    if (iid == platform::IID_IUnknown || iid == platform::IID_IClassFactory) {
      *object = static_cast<platform::IClassFactory*>(this);
      // No AddRef is needed, as the factory is static and its counts are fixed numbers that never
      // lead to a deletion.
      return platform::S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 2; }  // a static object
  std::uint32_t Release() override { return 1; }
  HRESULT CreateInstance(platform::IUnknown* outer, const platform::IID& iid,
                         void** object) override {
    if (outer != nullptr) return platform::CLASS_E_NOAGGREGATION;
    // Stands before the counter, so a scripted failure does not count as a creation.
    if (platform::FAILED(script.createResult)) return script.createResult;
    ++script.created;
    auto* acd = new AcdInfo;
    // Holds the object during the query. On success the count goes to 2 and Release brings it to
    // 1, which belongs to the caller. For an unknown interface it drops from 1 to 0 and the object
    // deletes itself, so created has risen but alive has not.
    acd->AddRef();
    const HRESULT hr = acd->QueryInterface(iid, object);
    acd->Release();
    return hr;
  }
  HRESULT LockServer(bool) override { return platform::S_OK; }
};

Factory factory;

}  // namespace
}  // namespace korvane::testing

using korvane::platform::HRESULT;

// C linkage keeps the name unmangled, so dlsym can find it, and the visibility attribute exports
// it even if the library hides its symbols by default.
extern "C" [[gnu::visibility("default")]] korvane::testing::FakeAcdScript* KorvaneFakeAcd() {
  return &korvane::testing::script;
}

extern "C" [[gnu::visibility("default")]] HRESULT DllGetClassObject(
    const korvane::platform::CLSID& clsid, const korvane::platform::IID& iid, void** object) {
  // An unknown class is refused here; an unknown interface of the right class is refused by the
  // factory's own QueryInterface.
  if (clsid != korvane::provider_ui::CLSID_AcdInfo)
    return korvane::platform::CLASS_E_CLASSNOTAVAILABLE;
  return korvane::testing::factory.QueryInterface(iid, object);
}
