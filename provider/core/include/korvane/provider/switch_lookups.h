// The switch lookups of device numbers over the configuration: each gives the switch index
// (0 .. 63) of the node that holds the number as a station, an ACD group, a trunk or a group,
// or -1. Only node types 3 and 5 have more than one switch; for the others, and for an empty
// number, the answer is -1.
//
// The device tables and permanent ids ask through the SwitchLookups installed at the
// provider's start (those of the extension library bridge, over the configuration client);
// with none installed no number is found.
#pragma once

#include <string_view>

namespace korvane::provider {

class SwitchLookups {
 public:
  virtual ~SwitchLookups() = default;
  virtual int ForStation(std::string_view number) const = 0;
  virtual int ForACDGrp(std::string_view number) const = 0;
  virtual int ForGroup(std::string_view number) const = 0;
  virtual int ForTrunk(std::string_view number, bool transportSelected,
                       int transportSelect) const = 0;
};

// Installs the lookups asked from then on; null installs none.
void InstallSwitchLookups(const SwitchLookups* lookups);

int fn_xlt_GetMorvaIDForStation(std::string_view number);
int fn_xlt_GetMorvaIDForACDGrp(std::string_view number);
int fn_xlt_GetMorvaIDForGroup(std::string_view number);
int fn_xlt_GetMorvaIDForTrunk(std::string_view number, bool transportSelected, int transportSelect);
// The first answer other than -1 of Station, ACDGrp, Trunk (no transport) and Group.
int fn_xlt_GetMorvaIDForCallNumber(std::string_view number);

}  // namespace korvane::provider
