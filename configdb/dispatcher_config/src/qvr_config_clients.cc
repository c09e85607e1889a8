// The client address lists: providers ([TSP]), CSTA applications ([ZIV]) and single-line
// clients ([TSP1Line] with their extension), loaded from and written back to the database.
#include <cstdint>

#include "korvane/configdb/date_time.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/configdb/object_tables.h"
#include "korvane/configdb/tsp1l_join_recordset.h"
#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::configdb {

namespace {

// Addresses are stored as doubles holding the 32-bit value.
std::uint32_t AddressOf(double stored) {
  if (!(stored >= 0.0) || stored > 4294967295.0) return 0;
  return static_cast<std::uint32_t>(stored);
}

// The key of the live [Extension] row with the identifier, adding the row when there is
// none. The identifier is a bound value, never part of the filter text.
std::int32_t ExtensionKeyOf(CDatabase& db, const std::string& extensionId) {
  CExtRecordSet ext(&db);
  ext.SetFilter("sExtensionId = ? AND bFlagDelete = 0", extensionId);
  ext.Open();
  if (ext.IsEOF()) {
    ext.AddNew();
    ext.sExtensionId = extensionId;
    ext.Update();
    ext.Requery();
  }
  return ext.IsEOF() ? 0 : ext.cntExtension.value();
}

}  // namespace

bool CQVRConfig::LoadClientLists(CDatabase& db) {
  // A reload starts from empty lists: a client whose rows were removed is no longer
  // admitted.
  m_mapTSPAddresses.clear();
  m_mapCSPAddresses.clear();

  CTSPRecordSet tsp(&db);
  tsp.Open();
  for (; !tsp.IsEOF(); tsp.MoveNext()) {
    m_mapTSPAddresses.insert_or_assign(AddressOf(tsp.biTSPIPAddress), std::string());
  }
  CCSPRecordSet csp(&db);
  csp.Open();
  for (; !csp.IsEOF(); csp.MoveNext()) {
    m_mapCSPAddresses.insert_or_assign(AddressOf(csp.biCSPIPAddress), std::string());
  }
  LoadFirewallList(db);
  return true;
}

void CQVRConfig::LoadFirewallList(CDatabase& db) {
  m_mapSingleLineAddresses.clear();
  m_arrSingleLine.clear();
  CTSP1LJoinRecordSet lines(&db);
  lines.m_strFilter = "TSP1Line.cntExtension = Extension.cntExtension";
  lines.Open();
  for (; !lines.IsEOF(); lines.MoveNext()) {
    FwIPEntry client;
    client.dwAddress = AddressOf(lines.biIPAddress);
    client.sExtensionId = lines.sExtensionId;
    client.sTxt = lines.TSP1Line_sTxt;
    client.cntTSP1Line = lines.cntTSP1Line;
    m_mapSingleLineAddresses.insert_or_assign(client.dwAddress, client.sExtensionId);
    m_arrSingleLine.push_back(std::move(client));
  }
}

void CQVRConfig::SaveFirewallList(CDatabase& db) {
  CTspOLMRecordSet line(&db);
  for (const FwIPEntry& removed : m_arrRemovedSingleLine) {
    line.SetFilter("cntTSP1Line = ? AND bFlagDelete = 0", removed.cntTSP1Line);
    line.Open();
    if (!line.IsEOF()) line.Delete();
  }
  m_arrRemovedSingleLine.clear();

  for (FwIPEntry& client : m_arrSingleLine) {
    if (!client.bModified && !client.bAdded) continue;
    bool started = false;
    if (client.bModified) {
      line.SetFilter("cntTSP1Line = ? AND bFlagDelete = 0", client.cntTSP1Line);
      line.Open();
      if (!line.IsEOF() && !client.bAdded) {
        line.Edit();
        started = true;
      }
    }
    if (client.bAdded) {
      if (!line.IsOpen()) {
        line.SetFilter("1 = 0");
        line.Open();
      }
      line.AddNew();
      started = true;
    }
    if (!started) continue;  // its row is gone: left as it is

    CQVRRecordSet qvr(&db);
    qvr.SetFilter("biQVRIPAddress = ?", static_cast<double>(dwOwnIPAddress));
    qvr.Open();
    std::int32_t dispatcherKey = 0;
    if (!qvr.IsEOF()) {
      qvr.MoveLast();
      dispatcherKey = qvr.cntQVR;
    }

    line.cntQVR = dispatcherKey;
    line.biIPAddress = static_cast<double>(client.dwAddress);
    line.sTxt = client.sTxt;
    line.dtLastLocalModified = DateTime::Now();
    line.cntExtension = ExtensionKeyOf(db, client.sExtensionId);
    line.Update();
    if (client.bAdded) {
      line.MoveLast();
      client.cntTSP1Line = line.cntTSP1Line;
    }
    client.bModified = false;
    client.bAdded = false;
  }
}

}  // namespace korvane::configdb
