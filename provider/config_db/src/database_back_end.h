// The database back end's class: its operations are defined beside the steps they run
// (load.cc, save.cc, database_connection.cc, device_lookups.cc, name_maps.cc).
#pragma once

#include "korvane/provider_config/store_interfaces.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider::config_db {

// Has no fields: connection, lock and data belong to the CXeltReg passed in, so one instance can
// serve several stores. Load opens and closes the connection while holding m_csLock, which those
// operations lock again.
class DatabaseStoreBackEnd final : public StoreBackEnd {
 public:
  // False when this provider's row was missing and could not be created; a database error while
  // reading sets m_bLoaded to 0 but still returns true.
  bool Load(CXeltReg& store) override;
  bool Save(CXeltReg& store, int bCloseDatabase) override;
  void OpenDatabase(CXeltReg& store) override;
  void CloseDatabase(CXeltReg& store) override;
  bool GetDevSpecificStruct(CXeltReg& store, std::string_view szExtensionId,
                            _CAPS_DEVSPECIFIC* record) override;
  int FindExtensionNode(CXeltReg& store, std::string_view deviceNumber) override;
  int FindGroupNode(CXeltReg& store, std::string_view groupNumber) override;
  int FindACDGroupNode(CXeltReg& store, std::string_view acdGroupNumber) override;
  int FindTrunkNode(CXeltReg& store, std::string_view trunkNumber, std::int32_t nTransportSelect,
                    bool bTransportSelected) override;
  // Appends to members without clearing it, and returns how many were added.
  int FindAllGroupMembers(CXeltReg& store, std::string_view groupNumber,
                          std::vector<std::string>* members) override;
  void NotifyProvider(CXeltReg& store) override;
};

}  // namespace korvane::provider::config_db
