// CSettings: the provider user interface's one settings object. It binds the user
// interface to the configuration store once (the store GetInstance gives at the first
// GetInstance here, which installs the database back end: the registry store in registry
// mode, else the database store), holds
// the flags by which pages and dialogs know whether the configuration was edited and the
// user agreed to save it, and runs the small operations over the store's lines and nodes
// and the configuration file.
//
// Line indexes run from 0 to the store's m_nNumStations (-1: no line), node indexes from 0
// to m_nNumNodes - 1. The bound store stays bound for the life of the process, even when
// the registry mode changes later.
//
// User-interface thread only; the store serialises its list operations with its own lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_record/xelt_cfg.h"

namespace korvane::provider_ui {

class CSettings {
 public:
  // The process-wide object, built at the first call; binds the store while none is bound.
  // Exceptions of the store's first load reach the caller.
  static CSettings* GetInstance();
  // Destroys the object and the stores; the next GetInstance starts afresh.
  static void ResetInstanceForTest();

  virtual ~CSettings() = default;
  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;

  // The store bound at the first GetInstance.
  provider::CXeltReg& Store() const { return *store_; }

  // The first line index from 1 up whose call number is exactly this one; -1 when none.
  // Index 0 is never looked at.
  int FindLine(std::string_view callNumber) const;
  // Removes the line FindLine gives; nothing when there is none.
  void RemoveLine(std::string_view callNumber);
  // The first node index whose node ID is this one; -1 when none.
  int FindNodeIndex(std::int32_t nodeId) const;
  // The store's snapshot of the whole configuration into the caller's record.
  void FillConfigStruct(provider::XELT_CFG_t* cfg) const;

  // The configuration file (config_file.h holds its layout): 1 written, -1 the file could
  // not be created or not be written completely, or the path names no regular file.
  int exportConfig(const std::string& path);
  // 1 when the file's values were taken into the store, -1 when it cannot be opened, -2
  // when its form is wrong: *line then holds the number of the offending line (from 1).
  // The store changes only when every check passed.
  int importConfig(const std::string& path, int* line);

  std::int32_t m_bAsked = 0;          // the save question has been put
  std::int32_t m_bSaveConfirmed = 1;  // the answer to it: 1 yes, 0 no
  std::int32_t m_bModified = 0;       // edited since the last save
  std::int32_t m_bStoreBound = 0;     // 1 once the store is bound

 private:
  CSettings() = default;

  provider::CXeltReg* store_ = nullptr;
};

}  // namespace korvane::provider_ui
