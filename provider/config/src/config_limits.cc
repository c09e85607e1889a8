#include "korvane/provider_config/config_limits.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace korvane::provider {
namespace {

void Clamp(tapi::DWORD& value, tapi::DWORD low, tapi::DWORD high) {
  value = std::clamp(value, low, high);
}

tapi::DWORD SaturatedProduct(tapi::DWORD a, tapi::DWORD b) {
  const std::uint64_t product = std::uint64_t{a} * b;
  return static_cast<tapi::DWORD>(
      std::min<std::uint64_t>(product, std::numeric_limits<tapi::DWORD>::max()));
}

// One round of link establishment: every switch of a multi-node type once, each taking the
// fixed 3 s of mode 2 or its establishment time-out (at least 3 s) otherwise.
tapi::DWORD EstablishRound(const XELT_CFG_t& cfg) {
  const tapi::DWORD perSwitch = cfg.dwEstablishCSTAMode == 2
                                    ? kMinEstablishPerNode
                                    : std::max(cfg.dwEstablishCSTATimeOut, kMinEstablishPerNode);
  const bool multiNode = cfg.dwSystem == 3 || cfg.dwSystem == 5;
  return multiNode ? SaturatedProduct(perSwitch, cfg.dwNumNodes) : perSwitch;
}

}  // namespace

tapi::DWORD TransportTypeOf(tapi::DWORD dwPort) {
  if (dwPort >= 1 && dwPort <= 8) return 1;
  return dwPort == 0 ? 2 : 3;
}

tapi::BOOL Phase3CstaOf(tapi::DWORD dwSystem) { return dwSystem == 1 || dwSystem == 4 ? 0 : 1; }

void ApplyProviderLimits(XELT_CFG_t& cfg) {
  Clamp(cfg.dwCreateDispatchThreadTimeOut, kMinThreadTimeOut, kMaxThreadTimeOut);
  Clamp(cfg.dwReleaseDispatchThreadTimeOut, kMinThreadTimeOut, kMaxThreadTimeOut);
  Clamp(cfg.dwCreateTimerThreadTimeOut, kMinThreadTimeOut, kMaxThreadTimeOut);
  Clamp(cfg.dwReleaseTimerThreadTimeOut, kMinThreadTimeOut, kMaxThreadTimeOut);
  // The consistency check divides by it.
  cfg.dwMaxInvokeTimeOut = std::max(cfg.dwMaxInvokeTimeOut, kMinInvokeTimeOut);
  cfg.dwEstablishCSTA = std::max(cfg.dwEstablishCSTA, EstablishRound(cfg));
}

}  // namespace korvane::provider
