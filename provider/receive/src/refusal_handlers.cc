#include "korvane/provider_receive/refusal_handlers.h"

#include <atomic>

#include "korvane/provider_results/answer_handlers.h"

namespace korvane::provider {
namespace {

class ResultHandlers final : public RefusalHandlers {
 public:
  void OnError(const codec::CSTAMsg& message, tapi::DWORD s) override {
    C3_OnROSE_error(message, s);
  }
  void OnReject(const codec::CSTAMsg& message, tapi::DWORD s) override {
    C3_OnROSE_reject(message, s);
  }
};

ResultHandlers resultHandlers;
// Atomic: the dispatch thread reads it while a test program installs its own.
std::atomic<RefusalHandlers*> installed{&resultHandlers};

}  // namespace

void InstallRefusalHandlers(RefusalHandlers* handlers) {
  installed.store(handlers != nullptr ? handlers : &resultHandlers);
}

RefusalHandlers& InstalledRefusalHandlers() { return *installed.load(); }

}  // namespace korvane::provider
