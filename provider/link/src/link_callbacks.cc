#include "korvane/provider_link/link_callbacks.h"

#include <atomic>

namespace korvane::provider {
namespace {

class NoLinkCallbacks final : public LinkCallbacks {
 public:
  bool Receive(tapi::DWORD, const unsigned char*, tapi::DWORD) override { return true; }
  void CheckConsistency() override {}
  void RequestAssociation(tapi::DWORD) override {}
  void AbortAssociation(tapi::DWORD) override {}
  void LinkUp(tapi::DWORD) override {}
  void ReestablishMonitoring() override {}
  void ReestablishLinks() override {}
  void ClearMonitors(tapi::DWORD) override {}
};

NoLinkCallbacks noCallbacks;
// Atomic: the dispatch and timer threads read it while a test program installs its own.
std::atomic<LinkCallbacks*> installed{&noCallbacks};

}  // namespace

void InstallLinkCallbacks(LinkCallbacks* callbacks) {
  installed.store(callbacks != nullptr ? callbacks : &noCallbacks);
}

LinkCallbacks& InstalledLinkCallbacks() { return *installed.load(); }

}  // namespace korvane::provider
