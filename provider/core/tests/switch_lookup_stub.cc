// The switch lookups as a build without configuration answers them: no number is found.
#include "korvane/provider/switch_lookups.h"

namespace korvane::provider {

int fn_xlt_GetMorvaIDForStation(std::string_view) { return -1; }
int fn_xlt_GetMorvaIDForACDGrp(std::string_view) { return -1; }
int fn_xlt_GetMorvaIDForGroup(std::string_view) { return -1; }
int fn_xlt_GetMorvaIDForTrunk(std::string_view, bool, int) { return -1; }
int fn_xlt_GetMorvaIDForCallNumber(std::string_view) { return -1; }

}  // namespace korvane::provider
