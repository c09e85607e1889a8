// The two process-wide stores and the choice between them.
#include <memory>
#include <mutex>

#include "korvane/provider_config/olm_reg.h"
#include "korvane/provider_config/registry_mode.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {
namespace {

struct Stores {
  std::unique_ptr<CXeltReg> database;
  std::unique_ptr<COLMReg> registry;
  // A successful Load or ReadRegistry is not repeated: reloads go through the change path.
  bool databaseLoaded = false;
  bool registryRead = false;
};

std::mutex storesMutex;

Stores& TheStores() {
  static Stores stores;
  return stores;
}

// Runs the store's first read until one succeeds. The store's lock serialises callers, so
// two threads never load one store at once.
CXeltReg* Loaded(CXeltReg& store, bool& loaded) {
  std::lock_guard lock(store.m_csLock);
  if (!loaded) loaded = store.Load();
  return &store;
}

}  // namespace

CXeltReg* CXeltReg::GetInstance() {
  Stores* stores = nullptr;
  {
    std::lock_guard lock(storesMutex);
    stores = &TheStores();
    if (!stores->database) {
      stores->database = std::make_unique<CXeltReg>();
      stores->registry = std::make_unique<COLMReg>();
    }
  }
  if (IsRegistryModeSelected()) return Loaded(*stores->registry, stores->registryRead);
  return Loaded(*stores->database, stores->databaseLoaded);
}

void CXeltReg::ResetInstancesForTest() {
  std::lock_guard lock(storesMutex);
  TheStores() = Stores{};
}

}  // namespace korvane::provider
