// A second process on the test's database, for the tests that need one:
//   store_process snapshot <dotted address> <file>  loads a fresh store on a PC of that one
//                                                   address and writes its snapshot (exit 0
//                                                   when the load succeeded)
//   store_process hold-lock <ms>                    holds the database's write lock that long
//                                                   and says "locked" when it has it
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "korvane/configdb/configdb.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_db/database_back_end.h"

namespace {

int WriteSnapshot(const std::string& address, const std::string& file) {
  korvane::platform::FakeHostAddresses host("provider-pc",
                                            {korvane::configdb::IpStringToNumber(address)});
  const korvane::platform::ScopedHostAddressesForTest useHost(host);
  korvane::provider::InstallDatabaseBackEnd();
  korvane::provider::CXeltReg store;
  if (!store.Load() || store.m_bLoaded != 1) return 1;
  auto cfg = std::make_unique<korvane::provider::XELT_CFG_t>();
  store.FillConfigStruct(cfg.get());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(cfg.get()), sizeof *cfg);
  return out ? 0 : 1;
}

int HoldLock(int milliseconds) {
  korvane::configdb::CDatabase db;
  db.OpenEx(korvane::configdb::DefaultConnectString());
  db.Execute("BEGIN IMMEDIATE");
  std::cout << "locked" << std::endl;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  db.Execute("COMMIT");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "snapshot" && argc == 4) return WriteSnapshot(argv[2], argv[3]);
    if (mode == "hold-lock" && argc == 3) return HoldLock(std::stoi(argv[2]));
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  std::cerr << "usage: store_process snapshot <address> <file> | hold-lock <ms>" << std::endl;
  return 2;
}
