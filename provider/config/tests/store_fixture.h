// The fixture of the configuration store's tests: both process-wide stores, the recorder of the
// store's interfaces (korvane/provider_config_testing, installed) and the provider's copy of the
// configuration at their start before and after each case; the debug output and the event log
// captured. The registry is the test's own (every case runs in a fresh root).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "korvane/platform/event_log.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/trace.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_record/xelt_cfg.h"

namespace korvane::provider {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest();
  ~StoreTest() override;

  // The captured debug output as one text.
  std::string TraceText() const;

  platform::EventLogCaptureForTest events_;
  platform::TraceCaptureForTest traces_;
};

// The provider key (created) and values of it.
platform::RegKey ProviderKeyForTest();
void SetProviderText(std::string_view name, std::string_view text);
void SetProviderDword(std::string_view name, std::uint32_t value);
void SetProviderValue(std::string_view name, platform::RegType type,
                      std::span<const std::uint8_t> data);
// "PalvexQuarn" = "No": the registry-backed store.
void SelectRegistryStore();

// The store's snapshot, on the heap as the provider keeps it.
std::unique_ptr<XELT_CFG_t> SnapshotOf(const CXeltReg& store);

// A station entry; neutral: the neutral line (m_cntLink 0).
std::unique_ptr<CStation> StationEntry(std::string_view id, std::string_view name = "",
                                       bool neutral = false);

}  // namespace korvane::provider
