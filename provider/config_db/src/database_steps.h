// The database back end's steps over the store, which Load and Save run (and the tests of
// each step call alone). Each runs on the store's open connection; database errors pass to
// the caller unless the step says otherwise.
#pragma once

#include <string>
#include <string_view>

#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

// This PC's address as dotted text: "SelectedIP" when it is one of the host's addresses,
// else the first of them with a [TSP] row, else the first; empty (and m_bIPFallback set)
// when the host's name or addresses cannot be read.
std::string GetLocalIPAddress(CXeltReg& store);
// A string value of the provider key, stored without a terminating zero.
bool WriteRegString(CXeltReg& store, std::string_view name, std::string_view text);
// True when the configuration manager's service "BruskService" runs or is starting, or
// (bStart) was started now.
bool StartBruskService(bool bStart);
// Stores the version in this provider's [TSP] row when it differs (own connection).
void WriteVersionToDatabase(CXeltReg& store, const std::string& version);
// The module's file version with every "." written ", ".
std::string GetFileVersionString(std::string_view moduleFile);
// m_arrQVRNodes afresh: the dispatchers of this provider's [TSPQVRLink] rows.
void LoadQVRNodes(CXeltReg& store);
// The name maps afresh, each swapped in only when its whole read succeeded (Load only).
void FillACDGroupsMap(CXeltReg& store);
void FillGroupsMap(CXeltReg& store);
void FillTrunksMap(CXeltReg& store);
void FillExtensionsMap(CXeltReg& store);
void FillVirtualGroupMembersMap(CXeltReg& store);
// The station list afresh with its device-specific records (Load only): the neutral line,
// then this provider's extensions, ACD groups, groups and trunks, each kind by node.
void LoadStations(CXeltReg& store);
void LoadExtensionStations(CXeltReg& store);
void LoadACDGroupStations(CXeltReg& store);
void LoadGroupStations(CXeltReg& store);
void LoadTrunkStations(CXeltReg& store);
// The two halves of Save: the station entries' [TSPLink] rows with their object rows, and
// the dispatcher entries' [TSPQVRLink] rows with their [QVR] and [Box] rows.
void SaveStations(CXeltReg& store);
void SaveNewStation(CXeltReg& store, CStation& entry);
void UpdateStation(CXeltReg& store, CStation& entry);
void DeleteRemovedStationLinks(CXeltReg& store);
void SaveNodes(CXeltReg& store);
void AddNode(CXeltReg& store, CNodeIDInfo& entry);
void ChangeNode(CXeltReg& store, CNodeIDInfo& entry);
void DeleteRemovedNodeLinks(CXeltReg& store);

}  // namespace korvane::provider
