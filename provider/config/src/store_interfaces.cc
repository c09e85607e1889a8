/*
 * Keeps the process-wide back end and change sink to which the stores forward their calls. Each
 * starts as a do-nothing default, and installing null brings that default back, so the pointers
 * are never null and callers need no check. Installed objects are not owned.
 */
#include "korvane/provider_config/store_interfaces.h"

#include <atomic>

namespace korvane::provider {
namespace {

class NoBackEnd final : public StoreBackEnd {
 public:
  // Answering true makes a store without a back end count as loaded, so GetInstance does not try
  // again on every call.
  bool Load(CXeltReg&) override { return true; }
  bool Save(CXeltReg&, int) override { return true; }
  void OpenDatabase(CXeltReg&) override {}
  void CloseDatabase(CXeltReg&) override {}
  bool GetDevSpecificStruct(CXeltReg&, std::string_view, _CAPS_DEVSPECIFIC*) override {
    return false;
  }
  int FindExtensionNode(CXeltReg&, std::string_view) override { return -1; }
  int FindGroupNode(CXeltReg&, std::string_view) override { return -1; }
  int FindACDGroupNode(CXeltReg&, std::string_view) override { return -1; }
  int FindTrunkNode(CXeltReg&, std::string_view, std::int32_t, bool) override { return -1; }
  int FindAllGroupMembers(CXeltReg&, std::string_view, std::vector<std::string>*) override {
    return 0;
  }
  void NotifyProvider(CXeltReg&) override {}
};

class NoChangeSink final : public StoreChangeSink {
 public:
  void SetNotifyClient(CXeltReg&, CConfigNotificationClient*) override {}
  tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t*, tapi::DWORD) override { return 0; }
};

NoBackEnd noBackEnd;
NoChangeSink noChangeSink;
// Atomic: the change listener's thread reloads the store while a test installs its own.
std::atomic<StoreBackEnd*> installedBackEnd{&noBackEnd};
std::atomic<StoreChangeSink*> installedSink{&noChangeSink};

}  // namespace

// The object must outlive its use: the swap does not wait for calls already running on the
// previous back end.
void InstallStoreBackEnd(StoreBackEnd* backEnd) {
  installedBackEnd.store(backEnd != nullptr ? backEnd : &noBackEnd);
}

void InstallStoreChangeSink(StoreChangeSink* sink) {
  installedSink.store(sink != nullptr ? sink : &noChangeSink);
}

StoreBackEnd& InstalledStoreBackEnd() { return *installedBackEnd.load(); }

StoreChangeSink& InstalledStoreChangeSink() { return *installedSink.load(); }

}  // namespace korvane::provider
