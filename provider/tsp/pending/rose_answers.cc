// Inert until the result handlers are built: errors and rejects of the provider's requests
// complete nothing yet (the consistency check would fail them once it exists).
#include "korvane/provider_receive/answer_handlers.h"

namespace korvane::provider {

void C3_OnROSE_error(const codec::CSTAMsg&, tapi::DWORD) {}
void C3_OnROSE_reject(const codec::CSTAMsg&, tapi::DWORD) {}

}  // namespace korvane::provider
