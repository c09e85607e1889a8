// A test in-process server: one class, its factory and the four exports.
#include "test_com_server.h"

#include <atomic>

#include "korvane/platform/com.h"

namespace korvane::platform::testserver {
namespace {

// Together with the lock count this decides whether the library may be unloaded, so the
// constructor and destructor of the counted class must stay in balance.
std::atomic<long> live_objects{0};
std::atomic<long> server_locks{0};

class Counter final : public ITestCounter {
 public:
  Counter() { ++live_objects; }
  ~Counter() { --live_objects; }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ITestCounter) {
      *object = static_cast<ITestCounter*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    // The new count is kept in a local because the members are gone after the delete.
    std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Increment() override {
    ++value_;
    return S_OK;
  }
  HRESULT Value(long* value) override {
    *value = value_;
    return S_OK;
  }
  long LiveObjects() override { return live_objects; }

 private:
  // Starts at zero, so whoever creates an object must take the first reference.
  std::atomic<std::uint32_t> references_{0};
  long value_ = 0;
};

class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 2; }  // static object
  std::uint32_t Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* counter = new Counter;
    // Holds the object during the query. On success the count goes 1, 2, 1 and the caller owns the
    // one left; if the interface is unknown, Release drops it to 0 and deletes the object.
    counter->AddRef();
    HRESULT hr = counter->QueryInterface(iid, object);
    counter->Release();
    return hr;
  }
  HRESULT LockServer(bool lock) override {
    // Calls must come in pairs, as each true adds one and each false takes one away.
    server_locks += lock ? 1 : -1;
    return S_OK;
  }
};

Factory factory;

InprocServerRegistration Registration() {
  InprocServerRegistration r;
  r.clsid = CLSID_TestCounter;
  r.description = "TestCounter Class";
  r.prog_id = "Korvane.TestCounter.1";
  r.version_independent_prog_id = "Korvane.TestCounter";
  // Any address inside this library would serve; the function's own is at hand.
  r.module = ModulePathOf(reinterpret_cast<const void*>(&Registration));
  return r;
}

}  // namespace
}  // namespace korvane::platform::testserver

using namespace korvane::platform;

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
  if (clsid != testserver::CLSID_TestCounter) return CLASS_E_CLASSNOTAVAILABLE;
  return testserver::factory.QueryInterface(iid, object);
}

extern "C" HRESULT DllCanUnloadNow() {
  // Both counts must be zero. S_FALSE is a success code too, so callers have to compare with S_OK.
  return testserver::live_objects == 0 && testserver::server_locks == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT DllRegisterServer() { return RegisterInprocServer(testserver::Registration()); }

extern "C" HRESULT DllUnregisterServer() {
  // Uses the same data as registering, so both act on the same class and names.
  return UnregisterInprocServer(testserver::Registration());
}
