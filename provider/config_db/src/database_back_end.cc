/*
 * Holds the process's single database back end, built on first use, and installs it for the
 * stores.
 */
#include "korvane/provider_config_db/database_back_end.h"

#include "database_back_end.h"

namespace korvane::provider {

StoreBackEnd& DatabaseBackEnd() {
  static config_db::DatabaseStoreBackEnd backEnd;
  return backEnd;
}

void InstallDatabaseBackEnd() { InstallStoreBackEnd(&DatabaseBackEnd()); }

}  // namespace korvane::provider
