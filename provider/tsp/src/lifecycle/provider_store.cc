/*
 * Connects the provider's store to its database back end and to one process-wide sink, through
 * which the store reaches the provider's functions for client registration and changed
 * configurations.
 */
#include "korvane/provider_tsp/provider_store.h"

#include "korvane/provider_config_db/database_back_end.h"
#include "korvane/provider_config_listener/config_listener.h"
#include "korvane/provider_tsp/changed_configuration.h"

namespace korvane::provider {
namespace {

class ChangeSink final : public StoreChangeSink {
 public:
  void SetNotifyClient(CXeltReg& store, CConfigNotificationClient* client) override {
    SetConfigNotifyClient(store, client);
  }
  tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode) override {
    // The qualifier is needed: inside the class the unqualified name finds this member, which
    // would call itself without end.
    return provider::EvaluateChangedConfiguration(lpNewCfg, dwMode);
  }
};

}  // namespace

StoreChangeSink& ProviderStoreChangeSink() {
  // Built on first use and kept until the program ends, so the pointer handed to the store stays
  // valid.
  static ChangeSink sink;
  return sink;
}

void InstallProviderStore() {
  InstallDatabaseBackEnd();
  InstallStoreChangeSink(&ProviderStoreChangeSink());
}

}  // namespace korvane::provider
