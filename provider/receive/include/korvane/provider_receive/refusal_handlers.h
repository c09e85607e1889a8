// Where the receive path hands the PBX's refusals of the provider's requests, a ROSE error or
// reject: to the result handlers' C3_OnROSE_error and C3_OnROSE_reject
// (provider_results/answer_handlers.h) unless a test or benchmark installed handlers of its
// own.
//
// Thread rules: installed before units are received and kept alive while they are.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

class RefusalHandlers {
 public:
  virtual ~RefusalHandlers() = default;
  virtual void OnError(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID) = 0;
  virtual void OnReject(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID) = 0;
};

// Installs the handlers the receive path calls from then on; null installs the result
// handlers'.
void InstallRefusalHandlers(RefusalHandlers* handlers);
RefusalHandlers& InstalledRefusalHandlers();

}  // namespace korvane::provider
