// What the configuration store asks of the libraries above it, through interfaces installed
// at start: its back end (the configuration database: load, save, the connection, the
// lookups by device number, and handing a saved configuration to the running provider) and
// its change sink (the change listener and the evaluation of a changed configuration, both
// the running provider's). CXeltReg's members of the same names ask the installed ones.
//
// The provider's module installs the database back end and the provider's sink when it is
// loaded; the configuration UI the database back end and a sink that runs neither; tests
// the real ones or a recorder. A program that installs none gets a store without a
// database: it loads and saves nothing (answering true, so the defaults stand), finds
// nothing, notifies no one, listens to nothing and evaluates nothing.
//
// Thread rules: installed before the first store is used and kept alive while it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/provider_config/caps_devspecific.h"
#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

class CConfigNotificationClient;
class CXeltReg;

class StoreBackEnd {
 public:
  virtual ~StoreBackEnd() = default;

  // CXeltReg::Load, Save, OpenDatabase and CloseDatabase of the database store.
  virtual bool Load(CXeltReg& store) = 0;
  virtual bool Save(CXeltReg& store, int bCloseDatabase) = 0;
  virtual void OpenDatabase(CXeltReg& store) = 0;
  virtual void CloseDatabase(CXeltReg& store) = 0;
  // The lookups by device number (CXeltReg's of the same names).
  virtual bool GetDevSpecificStruct(CXeltReg& store, std::string_view szExtensionId,
                                    _CAPS_DEVSPECIFIC* record) = 0;
  virtual int FindExtensionNode(CXeltReg& store, std::string_view deviceNumber) = 0;
  virtual int FindGroupNode(CXeltReg& store, std::string_view groupNumber) = 0;
  virtual int FindACDGroupNode(CXeltReg& store, std::string_view acdGroupNumber) = 0;
  virtual int FindTrunkNode(CXeltReg& store, std::string_view trunkNumber,
                            std::int32_t nTransportSelect, bool bTransportSelected) = 0;
  virtual int FindAllGroupMembers(CXeltReg& store, std::string_view groupNumber,
                                  std::vector<std::string>* members) = 0;
  // CXeltReg::NotifyProvider, which both stores' Save end with.
  virtual void NotifyProvider(CXeltReg& store) = 0;
};

class StoreChangeSink {
 public:
  virtual ~StoreChangeSink() = default;

  // CXeltReg::SetNotifyClient: starts (client) or stops (null) the change listener.
  virtual void SetNotifyClient(CXeltReg& store, CConfigNotificationClient* client) = 0;
  // Takes a new snapshot into the running provider (mode 1 from the configuration UI, 2
  // from the change listener).
  virtual tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode) = 0;
};

// Install the interfaces the stores ask from then on; null installs the ones without a
// database or a provider.
void InstallStoreBackEnd(StoreBackEnd* backEnd);
void InstallStoreChangeSink(StoreChangeSink* sink);
StoreBackEnd& InstalledStoreBackEnd();
StoreChangeSink& InstalledStoreChangeSink();

}  // namespace korvane::provider
