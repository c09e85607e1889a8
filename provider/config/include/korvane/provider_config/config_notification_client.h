// The provider's one door to the configuration store. CConfigNotificationClient_TSP copies
// the store's snapshot into the provider's global record (XeltCfg) with the provider-wide
// values derived from it, answers the provider's lookups (device-specific records,
// announcements, the node of a device number, group members), writes the one setting the
// provider changes itself (a station's automatic ACD flag) and takes the change
// notification of the listener to the evaluation of a changed configuration.
//
// Every operation first asks CXeltReg::GetInstance, so it works on the store the registry
// selects now. Without an instance (before GetInstance, after RemoveInstance) an operation
// does nothing: bool results are true (those that copy a record into the caller's buffer:
// false), counts 0, the finders -1, FindVirtualGroupMember the group number.
//
// Failures: whatever the store throws is caught. The text, "CConfigNotificationClient_TSP::"
// and the operation followed by " catch(...): other than COM error", goes to the event log
// (source "Xelt_3rd.TSP", error, category 21, id 1025) and to the trace; the operation then
// gives its failure value (false, -1, 0, the group number). A failed InitConfigStructure
// leaves the global record unchanged.
//
// Thread rules: no lock of its own. The provider calls it holding the provider lock;
// OnConfigChange runs on the listener's thread without it. The store locks itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/provider_config/announcement_record.h"
#include "korvane/provider_config/caps_devspecific.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// What the store's change listener tells.
class CConfigNotificationClient {
 public:
  virtual void OnConfigChange() = 0;

 protected:
  ~CConfigNotificationClient() = default;
};

class CConfigNotificationClient_TSP : public CConfigNotificationClient {
 public:
  // Fetches the store; true and m_bInstance set when that worked (at once when set).
  bool GetInstance();
  // With the database store and node type 3 or 5 (of the global record): starts the change
  // listener with this client.
  bool AttachNotifyClient();
  // Stops the listener (as above), closes the store's database connection, clears
  // m_bInstance.
  bool RemoveInstance();
  // Copies a fresh snapshot with the provider's limits applied into XeltCfg and sets
  // dwTransportType and bPhase3Csta.
  bool InitConfigStructure();

  // Copies the station's record (by store index) or the device number's record.
  bool GetDevSpecificStruct(int nStn, _CAPS_DEVSPECIFIC* record);
  bool GetDevSpecificStruct(std::string_view szExtensionId, _CAPS_DEVSPECIFIC* record);
  bool GetAnnoucement(int index, ANNOUNCEMENT_RECORD* record);
  std::uint32_t GetNumAnnoucements();
  // Node numbers, -1 when not found.
  std::int32_t FindExtension(std::string_view deviceNumber);
  std::int32_t FindTrunk(std::string_view trunkNumber, std::int32_t nTransportSelect,
                         bool bTransportSelected);
  std::int32_t FindACDGroup(std::string_view acdGroupNumber);
  std::int32_t FindGroup(std::string_view groupNumber);
  // Fills the members' call numbers; returns their count.
  std::int32_t FindAllGroupMembers(std::string_view groupNumber, std::vector<std::string>* members);
  std::string FindVirtualGroupMember(std::string_view groupNumber);
  // Sets or clears FLAG_ACD_AUTO of provider station number n (from 0) and saves the
  // store; false when the save failed.
  bool SetACDautoFlag(int nStation, bool bSet);
  bool CloseDB();

  // A fresh snapshot to the evaluation of a changed configuration, mode 2.
  void OnConfigChange() override;

  bool m_bInstance = false;
};

// The provider's one client, constructed at load.
// member of the config client state (config_client_state.h): ConfigNotificationClient

// Derived from the global record by InitConfigStructure and read across the provider:
// 1 serial (dwPort 1..8), 2 ISDN S0 (dwPort 0), 3 TCP/IP. It sets bPhase3Csta
// (provider_values.h) too.
// member of the config client state (config_client_state.h): dwTransportType

}  // namespace korvane::provider
