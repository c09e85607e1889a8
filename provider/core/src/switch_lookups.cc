/*
 * Forwards number lookups to whichever SwitchLookups object is installed, and answers -1 while
 * there is none, so callers need no check of their own.
 */
#include "korvane/provider/switch_lookups.h"

#include <atomic>

namespace korvane::provider {
namespace {

// Holds a borrowed pointer: replacing it does not wait for lookups already running, so the old
// object must outlive them.
std::atomic<const SwitchLookups*> installed{nullptr};

}  // namespace

void InstallSwitchLookups(const SwitchLookups* lookups) { installed.store(lookups); }

int fn_xlt_GetMorvaIDForStation(std::string_view number) {
  const SwitchLookups* lookups = installed.load();
  return lookups != nullptr ? lookups->ForStation(number) : -1;
}

int fn_xlt_GetMorvaIDForACDGrp(std::string_view number) {
  const SwitchLookups* lookups = installed.load();
  return lookups != nullptr ? lookups->ForACDGrp(number) : -1;
}

int fn_xlt_GetMorvaIDForGroup(std::string_view number) {
  const SwitchLookups* lookups = installed.load();
  return lookups != nullptr ? lookups->ForGroup(number) : -1;
}

int fn_xlt_GetMorvaIDForTrunk(std::string_view number, bool transportSelected,
                              int transportSelect) {
  const SwitchLookups* lookups = installed.load();
  return lookups != nullptr ? lookups->ForTrunk(number, transportSelected, transportSelect) : -1;
}

// The first match wins, in the order station, ACD group, trunk, group; a number known as both
// station and trunk gets the station's id.
int fn_xlt_GetMorvaIDForCallNumber(std::string_view number) {
  int s = fn_xlt_GetMorvaIDForStation(number);
  if (s == -1) s = fn_xlt_GetMorvaIDForACDGrp(number);
  if (s == -1) s = fn_xlt_GetMorvaIDForTrunk(number, false, 0);
  if (s == -1) s = fn_xlt_GetMorvaIDForGroup(number);
  return s;
}

}  // namespace korvane::provider
