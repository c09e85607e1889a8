// Loading the dispatcher configuration: data source, own address, logins, general row,
// node list, client lists and the version stamp.
#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <system_error>

#include "config_trace.h"
#include "korvane/configdb/database.h"
#include "korvane/configdb/database_location.h"
#include "korvane/configdb/db_exception.h"
#include "korvane/configdb/default_logins.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_config/qvr_config_defaults.h"
#include "korvane/dispatcher_config/service_event_writer.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/locations.h"
#include "qvr_database.h"

namespace korvane::configdb {

using detail::ConfigTrace;

namespace {

// The file can be opened for writing as it stands (it is not created here).
bool DatabaseFileWritable() {
  // Without O_CREAT or O_TRUNC the probe leaves the file's contents alone. With O_NOFOLLOW a
  // symbolic link as the last path component fails the open, so it counts as not writable.
  const int fd = ::open(DatabaseFilePath().c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void ReportConfigurationError(std::string_view text) {
  WriteServiceEvent(platform::EVENTLOG_ERROR_TYPE, kConfigurationEventCategory,
                    kConfigurationDataEventId, text);
}

}  // namespace

// Shared by Load and LoadOwnRow for database exceptions: the text goes to the trace and to the
// service event log.
void CQVRConfig::ReportLoadError(const std::string& text) {
  ConfigTrace("QVR Config: Error loading data: " + text + "\n");
  ReportConfigurationError(text);
  bDatabaseRead = false;
}

// The order of the steps matters. ResolveIPAddress settles dwOwnIPAddress, by which LoadOwnRow and
// LoadNodes select their rows; LoadOwnRow may create the general row, which LoadNodes then lists,
// and sets cntOwnRow, which WriteServiceVersion needs. The result is true even when an exception
// ended the load early.
bool CQVRConfig::Load() {
  ConfigTrace("CConfig:    > Load\n");
  CConfig::Load();
  // The result is not checked: a failure has already been reported there, and the load still tries
  // to open the database.
  InstallDataSource();
  try {
    // Opened first: a database that cannot be taken is reported once, for the whole load.
    CDatabase db;
    detail::OpenConfigurationDatabase(db);
    ResolveIPAddress();
    LoadApplicationLogins();
    LoadPendingLimit();
    LoadOwnRow();

    LoadNodes(db);
    LoadClientLists(db);
    // Set before the version is written, so an exception from WriteServiceVersion turns it back to
    // false in the handlers below.
    bDatabaseRead = true;
    WriteServiceVersion();
  } catch (const CDBException& e) {
    ReportLoadError(e.m_strError);
  } catch (...) {
    ConfigTrace("CConfig:    Unknown exception caught in Load()\n");
    ReportConfigurationError("Unknown error loading data");
    bDatabaseRead = false;
  }
  // Checked last because the open above may have created the file, and after a failed load as
  // well. The flag is only raised here, not lowered.
  if (!DatabaseFileWritable()) bDatabaseReadOnly = true;
  ConfigTrace("CConfig:    < Load\n");
  return true;
}

bool CQVRConfig::InstallDataSource() {
  // The data source is the database file in the system directory; what it needs is that
  // directory.
  const std::error_code ec = platform::CreateDirectories(platform::SystemDirectory());
  if (!ec) return true;
  ConfigTrace("CConfig:    Could not install DSN - Possibly the Driver is not installed\n");
  ReportConfigurationError("Could not install DSN - Possibly the Driver is not installed");
  return false;
}

void CQVRConfig::LoadApplicationLogins() {
  // The login is held by reference, so filling an entry of the table changes the member itself,
  // even though the array is const.
  struct Setting {
    CApplicationLogin& login;
    const char* userValue;
    const char* passwordValue;
    std::string_view defaultUser;
    std::string_view defaultPassword;
  };
  const Setting settings[] = {
      {loginTSP, "TSPLoginUser", "TSPLoginPassword", default_logins::kTSPLoginUser,
       default_logins::kTSPLoginPassword},
      {loginCSP, "CSPLoginUser", "CSPLoginPassword", default_logins::kCSPLoginUser,
       default_logins::kCSPLoginPassword},
      {loginTSP1Line, "TSP1LineLoginUser", "TSP1LineLoginPassword",
       default_logins::kTSP1LineLoginUser, default_logins::kTSP1LineLoginPassword},
  };
  for (const Setting& setting : settings) {
    // Each load starts from the default, so a value removed from the registry goes back
    // to it.
    setting.login.sUser = setting.defaultUser;
    setting.login.sPassword = setting.defaultPassword;
    // User and password are read separately, so the registry can replace one of them while the
    // other keeps its default.
    ReadRegistryString(setting.userValue, setting.login.sUser);
    ReadRegistryString(setting.passwordValue, setting.login.sPassword);
  }
}

void CQVRConfig::LoadPendingLimit() {
  dwMaxPendingPerClient = qvr_defaults::kMaxPendingPerClient;
  ReadRegistryDword("MaxPendingPerClient", dwMaxPendingPerClient);
}

// Reads the general row (cntBox = 0) of this PC's address into the members, or has Save create it
// from their current values. It works on a connection of its own and handles its exceptions
// itself, so they do not end Load.
void CQVRConfig::LoadOwnRow() {
  // Without a settled address there is no row to read, and none is made for address 0:
  // the settings keep their defaults until an address is known.
  if (bNoIPAddress) return;
  try {
    CDatabase db;
    detail::OpenConfigurationDatabase(db);
    CQVRRecordSet rs(&db);
    rs.SetFilter("biQVRIPAddress = ? AND cntBox = 0", static_cast<double>(dwOwnIPAddress));
    rs.Open();
    if (!rs.IsEOF()) {
      bTraceFile = rs.bTraceFile;
      iLineUsage = rs.iLineUsage;
      sCallNumber = rs.sCallNumber;
      sCSTAPassword = rs.sCSTAPassword;
      sCSTAUser = rs.sCSTAUser;
      iCSTAReestablishPeriod = rs.iCSTAReestablishPeriod;
      // Only the low byte is kept, as the member is 8 bits wide: a stored 300 becomes 44.
      iHeartbeatTimeout = static_cast<std::uint8_t>(rs.iHeartbeatTimeout.value() & 0xFF);
      iHeartbeatPeriod = static_cast<std::uint8_t>(rs.iHeartbeatPeriod.value() & 0xFF);
      iBaudrate = rs.iBaudrate;
      iConsistencyTestPeriod = rs.iConsistencyTestPeriod;
      iCSTAInvokeTimeout = rs.iCSTAInvokeTimeout;
      iSystem = rs.iSystem;
      iQVRListenerPort = rs.iQVRListenerPort;
      iTransmissionInterval = rs.iTransmissionInterval;
      sCapiDll = rs.sCapiDll;
      byCapiController = rs.byCapiController;
    } else {
      // Save writes and commits on a connection of its own, then requeries rs. If it fails there
      // is no row to take a key from, so the method leaves before cntOwnRow is set.
      if (!Save(&rs)) {
        bDatabaseReadOnly = true;
        return;
      }
      bRowCreated = true;
    }
    // Reading again makes the key of a row just created available.
    rs.Requery();
    if (!rs.IsEOF()) {
      cntOwnRow = rs.cntQVR;
    } else {
      ConfigTrace("CConfig:    QVR CFG:  Error - Node 0 not found\n");
    }
  } catch (const CDBException& e) {
    ReportLoadError(e.m_strError);
  } catch (...) {
    ConfigTrace("CConfig:    Unknown exception caught in Load()\n");
    ReportConfigurationError("Unknown error loading data");
    bDatabaseRead = false;
  }
}

void CQVRConfig::LoadNodes(CDatabase& db) {
  CQVRRecordSet qvr(&db);
  qvr.SetFilter("biQVRIPAddress = ? AND bFlagDelete = 0", static_cast<double>(dwOwnIPAddress));
  qvr.Open();
  CBoxRecordSet box(&db);
  // A filter that matches nothing opens the set without rows; the loop then only changes the
  // filter and requeries for each node.
  box.SetFilter("1 = 0");
  box.Open();

  m_mapNodes.clear();
  for (; !qvr.IsEOF(); qvr.MoveNext()) {
    CNodeInfo node;
    node.iQVRListenerPort = qvr.iQVRListenerPort;
    node.cntQVR = qvr.cntQVR;
    node.bTraceFile = qvr.bTraceFile;
    // A row with cntBox 0 is the general row: it is listed as a node too, but has no [Box] row to
    // read.
    if (qvr.cntBox != 0) {
      box.SetFilter("cntBox = ? AND bFlagDelete = 0", qvr.cntBox.value());
      box.Requery();
      // When the [Box] row is gone the node still enters the map, with only the fields taken from
      // [QVR].
      if (!box.IsEOF()) {
        node.dwAddress = IpStringToNumber(box.sIP.value());
        node.sBoxName = box.sBoxName;
        node.iVNode = box.iVNode;
        node.iIPPort = box.iIPPort;
        node.cntBox = box.cntBox;
      }
    } else {
      node.cntBox = 0;
      node.iVNode = 0;
    }
    m_mapNodes.insert_or_assign(node.cntQVR, node);
  }
  // The general row counts as well: with two PBX nodes beside it the count is 3.
  nNodeCount = static_cast<std::uint32_t>(m_mapNodes.size());
}

void CQVRConfig::WriteServiceVersion() {
  const std::string version = GetFileVersion("QVRService.exe");
  CDatabase db;
  detail::OpenConfigurationDatabase(db);
  CQVRRecordSet rs(&db);
  rs.SetFilter("cntQVR = ? AND bFlagDelete = 0", cntOwnRow);
  rs.Open();
  // An unchanged version is not written again, so a repeated load leaves the row untouched.
  if (rs.IsEOF() || rs.sVersion.value() == version) return;
  rs.Edit();
  rs.sVersion = version;
  rs.Update();
}

}  // namespace korvane::configdb
