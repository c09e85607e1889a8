// The configuration client's instance and the provider's copy of the configuration.
#include <memory>

#include "client_failure.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/safe_format.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_limits.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/store_interfaces.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {
namespace {

// The change listener serves the multi-node types, and only with the database store.
bool ListenerServes(const CXeltReg& store) {
  // The system type comes from the provider's copy, which InitConfigStructure fills, not from the
  // store. A database store of type 3 or 5 gives true, type 4 false; a registry-backed store gives
  // false whatever the type.
  return !store.IsRegistryBacked() &&
         (Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5);
}

// The record has room for thousands of stations, so it lives on the heap. It can start
// uninitialised because FillConfigStruct zeroes the whole of it before filling.
std::unique_ptr<XELT_CFG_t> FreshSnapshot(const CXeltReg& store) {
  auto snapshot = std::make_unique_for_overwrite<XELT_CFG_t>();
  store.FillConfigStruct(snapshot.get());
  return snapshot;
}

void TraceQueueLimits() {
  char text[kFormatBufferSize];
  wsprintf_PS(text,
              "\n\nXelt_3rd.TSP: CConfigNotificationClient_TSP::InitConfigStructure: \n"
              " dwAsn1QueueMaxInvokePercentage = %lu \n"
              " dwAsn1QueueMaxEstablishPercentage = %lu \n"
              " dwAsn1QueueMaxGarbagePercentage = %lu \n"
              " dwAsn1QueueMaxQueryPercentage = %lu \n"
              " dwInitialPhoneQueryTimeoutTickcountMulti = %lu \n\n",
              Core().XeltCfg.dwAsn1QueueMaxInvokePercentage,
              Core().XeltCfg.dwAsn1QueueMaxEstablishPercentage,
              Core().XeltCfg.dwAsn1QueueMaxGarbagePercentage,
              Core().XeltCfg.dwAsn1QueueMaxQueryPercentage,
              Core().XeltCfg.dwInitialPhoneQueryTimeoutTickcountMulti);
  TspOutputDebugString(text);
}

}  // namespace

bool CConfigNotificationClient_TSP::GetInstance() {
  return GuardedStoreCall("GetInstance", false, [&] {
    if (!m_bInstance) {
      CXeltReg::GetInstance();
      // Set only after the store's GetInstance has returned, so an exception leaves the flag false
      // and the next call tries again.
      m_bInstance = true;
    }
    return true;
  });
}

bool CConfigNotificationClient_TSP::AttachNotifyClient() {
  return GuardedStoreCall("AttachNotifyClient", false, [&] {
    // Having no instance counts as nothing to do, not as a failure: false is returned only after
    // an exception.
    if (!m_bInstance) return true;
    CXeltReg* store = CXeltReg::GetInstance();
    if (ListenerServes(*store)) store->SetNotifyClient(this);
    return true;
  });
}

bool CConfigNotificationClient_TSP::RemoveInstance() {
  return GuardedStoreCall("RemoveInstance", false, [&] {
    if (!m_bInstance) return true;
    CXeltReg* store = CXeltReg::GetInstance();
    // The listener is detached before the database closes, and the flag falls last. If either step
    // throws, m_bInstance stays set and RemoveInstance can be repeated.
    if (ListenerServes(*store)) store->SetNotifyClient(nullptr);
    store->CloseDatabase();
    m_bInstance = false;
    return true;
  });
}

bool CConfigNotificationClient_TSP::InitConfigStructure() {
  return GuardedStoreCall("InitConfigStructure", false, [&] {
    if (!m_bInstance) return true;
    const CXeltReg* store = CXeltReg::GetInstance();
    // Filled and limited aside, so that a failure leaves the provider's copy as it was.
    const auto snapshot = FreshSnapshot(*store);
    if (store->IsRegistryBacked()) snapshot->dwNumStations = 1;
    // Must follow the fill, as the limits depend on the record's own type and node count: type 3
    // with 4 nodes in mode 2 raises dwEstablishCSTA to at least four times kMinEstablishPerNode.
    ApplyProviderLimits(*snapshot);
    Core().XeltCfg = *snapshot;
    // Both derived values are computed from the copy just installed, so they stay in step with it.
    // Port 5 gives transport type 1, port 0 gives 2 and port 9 gives 3; system types 1 and 4 clear
    // bPhase3Csta.
    ConfigClient().dwTransportType = TransportTypeOf(Core().XeltCfg.dwPort);
    Core().bPhase3Csta = Phase3CstaOf(Core().XeltCfg.dwSystem) != 0;
    TraceQueueLimits();
    return true;
  });
}

void CConfigNotificationClient_TSP::OnConfigChange() {
  GuardedStoreCall("OnConfigChange", false, [&] {
    if (!m_bInstance) return true;
    TspOutputDebugString("\n\nXelt_3rd.TSP: CConfigNotificationClient_TSP::OnConfigChange\n");
    const auto snapshot = FreshSnapshot(*CXeltReg::GetInstance());
    // The sink gets a bare pointer to a snapshot that is destroyed when this body ends, so it must
    // not keep it. This method itself leaves Core().XeltCfg unchanged.
    InstalledStoreChangeSink().EvaluateChangedConfiguration(snapshot.get(), 2);
    return true;
  });
}

}  // namespace korvane::provider
