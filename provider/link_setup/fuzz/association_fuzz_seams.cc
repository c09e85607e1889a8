// What the link layer needs of the rest of the provider, doing nothing: the fuzz target only
// reads association responses.
#include "korvane/provider_link/link_seams.h"

namespace korvane::provider {

bool GetCsta3Data(tapi::DWORD, const unsigned char*, tapi::DWORD) { return true; }
void GarbageCollection() {}
int fn_xlt_MonitorClear(tapi::DWORD) { return 0; }

}  // namespace korvane::provider
