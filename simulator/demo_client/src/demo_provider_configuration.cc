/*
 * Writes the database rows that tie the demo's TAPI provider to the dispatcher's node and its
 * stations. ConfigureDemoProvider takes the node's keys from the dispatcher's row, inserts the
 * stations, then inserts a provider row with its links for each address. The order matters,
 * because the link rows hold ids generated by the earlier inserts.
 */
#include "demo_provider_configuration.h"

#include <algorithm>

#include "korvane/configdb/configdb.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/platform/host_addresses.h"

namespace korvane::demo_client {

namespace {

constexpr int kNodeTypeThroughDispatcher = 5;
constexpr int kTcpIpLink = 9;
// A line open waits for its link, so a script may place a call right after the open.
constexpr int kEstablishWaitingForTheLink = 3;
constexpr int kEstablishTimeoutSeconds = 10;

std::vector<std::uint32_t> ProviderAddresses() {
  std::vector<std::uint32_t> addresses = platform::CurrentHostAddresses().IPv4Addresses();
  const std::uint32_t loopback = configdb::IpStringToNumber("127.0.0.1");
  // The loopback address is added only when the host's list lacks it, so this step does not give
  // it a second provider row.
  if (std::find(addresses.begin(), addresses.end(), loopback) == addresses.end())
    addresses.push_back(loopback);
  return addresses;
}

}  // namespace

bool ConfigureDemoProvider(std::uint16_t listenerPort, std::string& error) {
  configdb::CDatabase db;
  db.OpenEx(configdb::DefaultConnectString());
  configdb::CQVRRecordSet qvr(&db);
  // Rows whose cntBox is 0 are passed over, since the stations below are attached to the cntBox
  // found here.
  qvr.SetFilter("iQVRListenerPort = ? AND cntBox <> 0", static_cast<std::int32_t>(listenerPort));
  qvr.Open();
  if (qvr.IsEOF()) {
    error = "the dispatcher's row of the demo node is missing";
    return false;
  }
  const std::int32_t cntQVR = qvr.cntQVR;
  const std::int32_t cntBox = qvr.cntBox;
  std::vector<std::int64_t> extensions;
  for (const std::string& station : kDemoStations) {
    db.Execute(
        "INSERT INTO Extension (cntBox, sExtensionId, sName, bFlagDelete) VALUES (?, ?, ?, 0)",
        {cntBox, station, "Station " + station});
    // The id is read before the next insert replaces it.
    extensions.push_back(db.GetLastInsertRowId());
  }
  // With one network address plus the loopback address and two stations, this writes 2 TSP, 2
  // TSPQVRLink and 4 TSPLink rows.
  for (std::uint32_t address : ProviderAddresses()) {
    db.Execute(
        "INSERT INTO TSP (biTSPIPAddress, iSystem, byLink, bTrace, iEstablishCSTAMode, "
        "iEstablishCSTATimeOut, bFlagDelete) VALUES (?, ?, ?, 1, ?, ?, 0)",
        {static_cast<double>(address), kNodeTypeThroughDispatcher, kTcpIpLink,
         kEstablishWaitingForTheLink, kEstablishTimeoutSeconds});
    const std::int64_t cntTSP = db.GetLastInsertRowId();
    db.Execute("INSERT INTO TSPQVRLink (cntTSP, cntQVR, bFlagDelete) VALUES (?, ?, 0)",
               {cntTSP, cntQVR});
    for (std::int64_t extension : extensions) {
      db.Execute(
          "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) VALUES (?, ?, 0, 0, 0)",
          {cntTSP, extension});
    }
  }
  return true;
}

}  // namespace korvane::demo_client
