// A configuration database of the test case's own, with the rows a provider's store reads,
// on a PC whose host addresses the test chooses, with the database back end installed; the
// store's debug lines and events captured.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/trace.h"
#include "korvane/provider_config_db/database_back_end.h"

namespace korvane::testing {

// Gives a test a database on a PC with a chosen address, and the means to fill it and look into
// it. Each inserting helper returns the key of its row, and the next helper takes that key, so
// boxes come first, then extensions and groups, then members. The readers fetch single values
// through the same connection with their own statements, so rows can be checked without going
// through a store. Event and debug output is captured from the fixture's construction on and
// searched by substring.
inline constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d) {
  return a << 24 | b << 16 | c << 8 | d;
}

// A derived fixture that overrides SetUp has to call this one first, because the inserting helpers
// need the open database.
class ProviderDatabaseTest : public ::testing::Test {
 protected:
  // The fake host reports this address and AddOwnRow stores it, which makes that row the one of
  // this PC.
  static constexpr std::uint32_t kOwnAddress = Ip(192, 168, 1, 30);

  void SetUp() override {
    host.addresses = {kOwnAddress};
    provider::InstallDatabaseBackEnd();
    db.OpenEx(configdb::DefaultConnectString());
  }

  // Runs the statement with its values and returns the key of the row it inserted.
  template <class... Values>
  std::int32_t Insert(const std::string& sql, const Values&... values) {
    // The values are bound in the order given, so their number and order have to match the
    // question marks in the statement.
    db.Execute(sql, {configdb::ToSqlValue(values)...});
    // The key belongs to the latest insert on this connection, so it is read before anything else
    // is inserted.
    return static_cast<std::int32_t>(db.GetLastInsertRowId());
  }

  std::int32_t AddBox(std::int32_t node, const std::string& address = "10.0.0.1",
                      bool deleted = false) {
    // Country code, area code, number, flag and currency are fixed, and the lookup tests compare
    // records with exactly these values.
    return Insert(
        "INSERT INTO Box (iVNode, sIP, iIPPort, sBoxName, sCountryCode, sLocalAreaCode, "
        "sPBXNumber, bLCRFlag, sCurrencyType, bFlagDelete) VALUES (?, ?, 7001, ?, '49', '89', "
        "'4711', 1, 'EUR', ?)",
        node, address, "node-" + std::to_string(node), deleted);
  }
  // A [TSP] row of the address, with more columns when given: ("iSystem, byLink", 3, 1).
  template <class... Values>
  std::int32_t AddOwnRowAt(std::uint32_t address, const std::string& columns = "",
                           const Values&... values) {
    // Adds one mark for each further value, so two values give VALUES (?, ?, ?). The column names
    // become part of the statement, and their count has to equal that of the values.
    std::string marks;
    for (std::size_t i = 0; i < sizeof...(Values); ++i) marks += ", ?";
    return Insert("INSERT INTO TSP (biTSPIPAddress" + (columns.empty() ? "" : ", " + columns) +
                      ") VALUES (?" + marks + ")",
                  static_cast<double>(address), values...);
  }
  // This PC's [TSP] row.
  template <class... Values>
  std::int32_t AddOwnRow(const std::string& columns = "", const Values&... values) {
    return AddOwnRowAt(kOwnAddress, columns, values...);
  }
  // The box is the key AddBox returned, not the node number. The "duwa-" prefix keeps the two
  // numbers of a row distinguishable in a comparison.
  std::int32_t AddExtension(const std::string& number, std::int32_t box,
                            const std::string& name = "", std::int32_t deviceType = 0,
                            bool deleted = false) {
    return Insert(
        "INSERT INTO Extension (sExtensionId, cntBox, sName, sDuwaNumber, iDeviceType, "
        "bFlagDelete) VALUES (?, ?, ?, ?, ?, ?)",
        number, box, name, "duwa-" + number, deviceType, deleted);
  }
  // Takes no second number, unlike extensions and groups.
  std::int32_t AddAcdGroup(const std::string& number, std::int32_t box,
                           const std::string& name = "", bool deleted = false) {
    return Insert(
        "INSERT INTO ACDGroup (sExtensionId, cntBox, sName, bFlagDelete) VALUES (?, ?, ?, ?)",
        number, box, name, deleted);
  }
  std::int32_t AddGroup(const std::string& number, std::int32_t box, const std::string& name = "",
                        bool deleted = false) {
    return Insert(
        "INSERT INTO ExtensionGroup (sExtensionId, cntBox, sName, sDuwaNumber, bFlagDelete) "
        "VALUES (?, ?, ?, ?, ?)",
        number, box, name, "duwa-" + number, deleted);
  }
  // Takes no name. The transport matters to FindTrunkNode only when the caller asks for it to be
  // compared.
  std::int32_t AddTrunk(const std::string& number, std::int32_t box, std::int32_t transport = 0,
                        bool deleted = false) {
    return Insert("INSERT INTO Trunk (sTrunk, cntBox, iTransport, bFlagDelete) VALUES (?, ?, ?, ?)",
                  number, box, transport, deleted);
  }
  // The membership has a box of its own, which need not be the box of the group. The type is text,
  // "0" or "1" in the tests.
  std::int32_t AddMember(std::int32_t group, std::int32_t extension, std::int32_t box,
                         const std::string& type = "0", bool deleted = false) {
    return Insert(
        "INSERT INTO ExtensionGroupMember (cntExtensionGroup, cntExtension, cntBox, sType, "
        "bFlagDelete) VALUES (?, ?, ?, ?, ?)",
        group, extension, box, type, deleted);
  }
  // An assignment of the object (cntLink) of the kind to the provider.
  std::int32_t AddLink(std::int32_t tsp, std::int32_t cntLink, std::int32_t type,
                       std::int32_t flag = 0, bool deleted = false) {
    // The type tells which table cntLink points into: the save tests pair 0 with an Extension key
    // and 1 with a Trunk key.
    return Insert(
        "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) VALUES (?, ?, ?, ?, ?)",
        tsp, cntLink, type, flag, deleted);
  }
  // Inserts and does not update, so it cannot replace a text that is already there.
  void SetGotQuombData(const std::string& text) {
    db.Execute(
        "INSERT INTO INI (sAppId, sTopic, sItem, sTxt) VALUES ('Global', 'System', "
        "'GotQuombData', ?)",
        {configdb::SqlValue(text)});
  }

  // Gives the first column of the first row, or -1 when there is no row or the statement does not
  // compile. A NULL reads as 0. Where a stored value may itself be -1, count the matching rows
  // instead.
  std::int64_t Scalar(const std::string& sql, const std::vector<configdb::SqlValue>& values = {}) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
    BindAll(stmt, values);
    std::int64_t value = -1;
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    // Finalizing a null statement does nothing, so a statement that failed to compile needs no
    // separate path.
    sqlite3_finalize(stmt);
    return value;
  }
  // The two bracketed texts keep a missing row, a NULL and an empty string apart in a failure
  // message.
  std::string Text(const std::string& sql, const std::vector<configdb::SqlValue>& values = {}) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
    BindAll(stmt, values);
    std::string value = "<no row>";
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(stmt, 0);
      // The text belongs to the statement, so it is copied before the statement is finalized.
      value = text != nullptr ? reinterpret_cast<const char*>(text) : "<null>";
    }
    sqlite3_finalize(stmt);
    return value;
  }
  // An event of the provider's source with the id and category whose text holds `text`.
  bool Reported(std::uint32_t id, std::uint16_t category, std::string_view text = "") const {
    // Only the first string of an event is searched. With the default empty text, any event of
    // that id and category that has a string matches.
    for (const auto& record : events.Records()) {
      if (record.source == "Xelt_3rd.TSP" && record.event_id == id && record.category == category &&
          !record.strings.empty() && record.strings.front().find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  bool Traced(std::string_view text) const {
    for (const std::string& line : trace.Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The host is declared before the scope that refers to it, so it is built first and destroyed
  // last.
  platform::FakeHostAddresses host{"provider-pc"};
  platform::ScopedHostAddressesForTest hostScope{host};
  platform::TraceCaptureForTest trace;
  platform::EventLogCaptureForTest events;
  configdb::CDatabase db;

 private:
  static void BindAll(sqlite3_stmt* stmt, const std::vector<configdb::SqlValue>& values) {
    // SQLite numbers parameters from 1. The index also advances past a value of none of the three
    // types, whose parameter then stays NULL.
    int index = 1;
    for (const auto& value : values) {
      if (const auto* i = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(stmt, index, *i);
      } else if (const auto* d = std::get_if<double>(&value)) {
        sqlite3_bind_double(stmt, index, *d);
      } else if (const auto* s = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on the
        // vector's lifetime.
        sqlite3_bind_text(stmt, index, s->c_str(), -1, SQLITE_TRANSIENT);
      }
      ++index;
    }
  }
};

}  // namespace korvane::testing
