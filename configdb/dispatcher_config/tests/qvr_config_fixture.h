// A dispatcher configuration over the test case's own database and registry files, on a
// PC whose host addresses the test chooses, with its debug lines and events captured.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/trace.h"

namespace korvane::configdb::testing {

// Gives each test a host, a database connection and captured output to build a configuration on.
// Ip packs four parts with the first in the top byte, so Ip(192, 168, 1, 20) is 0xC0A80114. The
// Add helpers insert rows and return their keys for use in further rows, and Scalar, Text and
// CountLines read back what a configuration did.
inline constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d) {
  return a << 24 | b << 16 | c << 8 | d;
}

// Makes no CQVRConfig itself. A test creates one and calls Load after it has set the host and
// added its rows, because Load reads both.
class QvrConfigTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kOwnAddress = Ip(192, 168, 1, 20);

  // A derived fixture that overrides this must call it before using the Add helpers, which need
  // the open database.
  void SetUp() override {
    host.addresses = {kOwnAddress};
    db.OpenEx(DefaultConnectString());
  }

  // Gives -1 when the statement cannot be prepared or yields no row, so a mistyped query is not
  // taken for a count of 0.
  std::int64_t Scalar(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
    std::int64_t value = -1;
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    // After a failed prepare the pointer is null, which sqlite3_finalize accepts as nothing to do.
    sqlite3_finalize(stmt);
    return value;
  }
  // Keeps three results apart: "<no row>", "<null>" for a NULL column, and the text itself, which
  // may be empty.
  std::string Text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
    std::string value = "<no row>";
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      // SQLite owns this text and frees it with the statement, so it is copied into value before
      // the finalize.
      const auto* text = sqlite3_column_text(stmt, 0);
      value = text != nullptr ? reinterpret_cast<const char*>(text) : "<null>";
    }
    sqlite3_finalize(stmt);
    return value;
  }

  // A live [QVR] row of the address; returns its key.
  std::int32_t AddQvrRow(std::uint32_t address, std::int32_t cntBox, std::int32_t port,
                         const std::string& extraColumns = "",
                         const std::string& extraValues = "") {
    // The extra parts are pasted into the statement as they are, so each must begin with a comma
    // and both must list the same number of items.
    db.Execute("INSERT INTO QVR (biQVRIPAddress, cntBox, iQVRListenerPort, bFlagDelete" +
                   extraColumns + ") VALUES (?, ?, ?, 0" + extraValues + ")",
               {static_cast<double>(address), std::int64_t{cntBox}, std::int64_t{port}});
    // Has to be read before another insert on this connection, which would replace it.
    return static_cast<std::int32_t>(db.GetLastInsertRowId());
  }
  std::int32_t AddBox(std::int32_t node, const std::string& name, const std::string& ip,
                      std::int32_t port, bool deleted = false) {
    db.Execute(
        "INSERT INTO Box (iVNode, sBoxName, sIP, iIPPort, bFlagDelete) VALUES (?, ?, ?, ?, ?)",
        {std::int64_t{node}, name, ip, std::int64_t{port}, std::int64_t{deleted ? 1 : 0}});
    return static_cast<std::int32_t>(db.GetLastInsertRowId());
  }
  std::int32_t AddExtension(const std::string& id, bool deleted = false) {
    db.Execute("INSERT INTO Extension (sExtensionId, bFlagDelete) VALUES (?, ?)",
               {id, std::int64_t{deleted ? 1 : 0}});
    return static_cast<std::int32_t>(db.GetLastInsertRowId());
  }
  // The extension is the row key that AddExtension returns, not the text of its sExtensionId.
  std::int32_t AddSingleLine(std::uint32_t address, std::int32_t extension,
                             const std::string& text) {
    db.Execute(
        "INSERT INTO TSP1Line (biIPAddress, cntExtension, sTxt, bFlagDelete) VALUES (?, ?, ?, 0)",
        {static_cast<double>(address), std::int64_t{extension}, text});
    return static_cast<std::int32_t>(db.GetLastInsertRowId());
  }

  // Compares whole lines, so the text must include the line break at the end where the traced line
  // has one.
  std::int64_t CountLines(const std::string& text) const {
    std::int64_t n = 0;
    for (const std::string& line : trace.Lines()) n += line == text ? 1 : 0;
    return n;
  }

  // Must stay declared before hostScope, which is built on it: members are built in this order and
  // destroyed in reverse, so the host outlives the scope.
  platform::FakeHostAddresses host{"dispatcher-pc"};
  platform::ScopedHostAddressesForTest hostScope{host};
  platform::TraceCaptureForTest trace;
  platform::EventLogCaptureForTest events;
  CDatabase db;
};

}  // namespace korvane::configdb::testing
