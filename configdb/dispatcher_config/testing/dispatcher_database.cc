/*
 * Prepares a dispatcher configuration for tests: a first real load creates the general row, then
 * SQL statements add or change rows directly. The added rows are written the way the loader looks
 * for them, with addresses as doubles and bFlagDelete 0. A configuration object sees them only
 * when it loads afterwards.
 */
#include "korvane/dispatcher_config_testing/dispatcher_database.h"

#include "korvane/configdb/database_location.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/trace.h"

namespace korvane::testing {

std::uint32_t DispatcherProcessAddress() {
  for (std::uint32_t address : platform::CurrentHostAddresses().IPv4Addresses()) {
    if (address != Ipv4(127, 0, 0, 1)) return address;
  }
  return DispatcherDatabase::kOwnAddress;
}

configdb::CQVRConfig* LoadOnFirstUse(configdb::CQVRConfig& config) {
  if (!config.bLoaded) {
    config.Load();
    config.bLoaded = true;
  }
  return &config;
}

DispatcherDatabase::DispatcherDatabase(std::uint32_t ownAddress) : ownAddress_(ownAddress) {
  // The members are initialised before this body runs, so the fake host already reports
  // ownAddress_ and the load files the general row under it. db_ is opened after the load, when
  // that row exists.
  const platform::TraceCaptureForTest quiet;  // the first load's lines are no test's business
  configdb::CQVRConfig first;
  first.Load();
  db_.OpenEx(configdb::DefaultConnectString());
}

void DispatcherDatabase::SetSetting(std::string_view column, const configdb::SqlValue& value) {
  // A column name cannot be a bound parameter, so it is joined into the statement; the value is
  // bound.
  db_.Execute("UPDATE QVR SET " + std::string(column) + " = ? WHERE cntBox = 0", {value});
}

std::int32_t DispatcherDatabase::AddNode(std::int32_t number, const std::string& name,
                                         const std::string& ip, std::int32_t ipPort,
                                         std::int32_t listenerPort, bool trace) {
  db_.Execute(
      "INSERT INTO Box (iVNode, sBoxName, sIP, iIPPort, bFlagDelete) VALUES (?, ?, ?, ?, 0)",
      {std::int64_t{number}, name, ip, std::int64_t{ipPort}});
  // Taken before the next insert, which replaces the last row id. The [QVR] row needs this key in
  // cntBox, by which LoadNodes finds the box.
  const std::int64_t box = db_.GetLastInsertRowId();
  db_.Execute(
      "INSERT INTO QVR (biQVRIPAddress, cntBox, iQVRListenerPort, bTraceFile, bFlagDelete) "
      "VALUES (?, ?, ?, ?, 0)",
      {static_cast<double>(ownAddress_), box, std::int64_t{listenerPort},
       std::int64_t{trace ? 1 : 0}});
  return static_cast<std::int32_t>(db_.GetLastInsertRowId());
}

void DispatcherDatabase::SetNodeListenerPort(std::int32_t qvrKey, std::int32_t listenerPort) {
  db_.Execute("UPDATE QVR SET iQVRListenerPort = ? WHERE cntQVR = ?",
              {std::int64_t{listenerPort}, std::int64_t{qvrKey}});
}

void DispatcherDatabase::AddTspAddress(std::uint32_t address) {
  db_.Execute("INSERT INTO TSP (biTSPIPAddress, bFlagDelete) VALUES (?, 0)",
              {static_cast<double>(address)});
}

void DispatcherDatabase::AddCspAddress(std::uint32_t address) {
  db_.Execute("INSERT INTO ZIV (biCSPIPAddress, bFlagDelete) VALUES (?, 0)",
              {static_cast<double>(address)});
}

void DispatcherDatabase::AddFirewallEntry(std::uint32_t address, const std::string& extension) {
  // Each call adds an [Extension] row of its own, even for an identifier already present; its key
  // links the client to it in the loader's join.
  db_.Execute("INSERT INTO Extension (sExtensionId, bFlagDelete) VALUES (?, 0)", {extension});
  const std::int64_t cntExtension = db_.GetLastInsertRowId();
  db_.Execute(
      "INSERT INTO TSP1Line (biIPAddress, cntExtension, sTxt, bFlagDelete) VALUES (?, ?, '', 0)",
      {static_cast<double>(address), cntExtension});
}

}  // namespace korvane::testing
