// The configuration database: a row written through a record set into the database file
// (created with its schema on first use) and read back through another; the dispatcher's
// configuration section in the registry.
#include <korvane/configdb/configdb.h>
#include <korvane/configdb/ip_address_text.h>
#include <korvane/dispatcher_config/config.h>

#include <exception>
#include <filesystem>
#include <string>

#include "checks.h"

namespace package_check {

namespace {

bool CheckRecordSets() {
  using namespace korvane::configdb;
  CDatabase db;
  db.OpenEx(DefaultConnectString());
  CBoxRecordSet writer(&db);
  writer.Open();
  writer.AddNew();
  writer.iVNode = 7;
  writer.sBoxName = "package check";
  writer.Update();

  CBoxRecordSet reader(&db);
  reader.SetFilter("sBoxName = ?", std::string("package check"));
  reader.Open();
  return Expect(std::filesystem::is_regular_file(DatabaseFilePath()),
                "the database file is created") &
         Expect(reader.GetRecordCount() == 1 && reader.iVNode == 7,
                "a record set reads the row another one wrote");
}

}  // namespace

bool CheckConfigDb() {
  bool ok = true;
  try {
    ok &= CheckRecordSets();
  } catch (const std::exception& e) {
    ok = Expect(false, std::string("the configuration database: ") + e.what());
  }
  korvane::configdb::CConfig config;
  std::string value;
  ok &= Expect(config.WriteRegistryString("PackageCheck", "10.1.2.3") &&
                   korvane::configdb::IpStringToNumber(
                       config.ReadRegistryString("PackageCheck", value)) == 0x0A010203,
               "the dispatcher's configuration reads its registry section");
  return ok;
}

}  // namespace package_check
