// What the receive path's tests stand in for: the error and reject handlers record their
// call ("C3_OnROSE_error(0)").
#include <string>

#include "korvane/provider_results/answer_handlers.h"
#include "link_seams_recorder.h"

namespace korvane::provider {

void C3_OnROSE_error(const codec::CSTAMsg&, tapi::DWORD s) {
  LinkSeamsRecorder::Record("C3_OnROSE_error(" + std::to_string(s) + ")");
}

void C3_OnROSE_reject(const codec::CSTAMsg&, tapi::DWORD s) {
  LinkSeamsRecorder::Record("C3_OnROSE_reject(" + std::to_string(s) + ")");
}

}  // namespace korvane::provider
