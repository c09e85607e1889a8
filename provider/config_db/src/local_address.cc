// This PC's address, by which the provider finds its own [TSP] row: the user interface's
// preset, the registry's choice among the host's addresses, the first of them with a row,
// or the first of them; remembered in the registry for the times none can be read.
#include <algorithm>
#include <mutex>
#include <span>

#include "database_steps.h"
#include "db_trace.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_db/database_back_end.h"
#include "load_steps.h"
#include "stored_address.h"

namespace korvane::provider {

namespace {

constexpr std::string_view kLoopback = "127.0.0.1";

}  // namespace

bool WriteRegString(CXeltReg& store, std::string_view name, std::string_view text) {
  const auto key = store.CreateProviderKey();
  if (!key) return false;
  // The stored length is the text's, without a terminating zero.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return key->SetValue(name, platform::REG_SZ, std::span(bytes, text.size())) ==
         platform::ERROR_SUCCESS;
}

void SetPresetIPAddress(CXeltReg& store, std::string_view address) {
  std::lock_guard lock(store.m_csLock);
  store.m_bPresetIP = 1;
  store.m_strPresetIP = address;
  store.m_bIPFallback = 0;
}

std::string GetLocalIPAddress(CXeltReg& store) {
  std::uint32_t selected = 0;
  store.ReadRegDword("SelectedIP", selected);

  platform::HostAddresses& host = platform::CurrentHostAddresses();
  if (host.HostName().empty()) {
    config_db::Trace("Xelt_3rd DBA: Could not read the host name - using IP=127.0.0.1\n");
    store.m_bIPFallback = 1;
    return {};
  }
  const std::vector<std::uint32_t> addresses = host.IPv4Addresses();
  if (addresses.empty()) {
    config_db::Trace("Xelt_3rd DBA: Could not read the IP Address - using IP=127.0.0.1\n");
    store.m_bIPFallback = 1;
    return {};
  }

  if (platform::IsUsableOwnAddress(selected)) {
    for (std::uint32_t address : addresses) {
      if (address != selected) continue;
      config_db::Trace("'SelectedIP' configured in registry matches one IP from this computer.\n");
      return CXeltReg::IPNumberToString(address);
    }
  }
  for (std::uint32_t address : addresses) {
    if (!platform::IsUsableOwnAddress(address)) continue;
    store.OpenDatabase();
    configdb::CTSPRecordSet tsp(store.m_pDatabase.get());
    tsp.SetFilter("biTSPIPAddress = ?", config_db::NumberToStoredAddress(address));
    tsp.Open();
    if (!tsp.IsEOF()) return CXeltReg::IPNumberToString(address);
  }
  // A loopback alias is taken only when there is nothing else, and then refused.
  const auto usable =
      std::find_if(addresses.begin(), addresses.end(), platform::IsUsableOwnAddress);
  return CXeltReg::IPNumberToString(usable != addresses.end() ? *usable : addresses.front());
}

namespace config_db {

void ChooseLocalIPAddress(CXeltReg& store) {
  std::string address = store.m_bPresetIP ? store.m_strPresetIP : GetLocalIPAddress(store);
  if (platform::IsUsableOwnAddress(configdb::IpStringToNumber(address))) {
    WriteRegString(store, "IP_ADDRESS", address);
    store.m_bIPFallback = 0;
  } else {
    store.m_bIPFallback = 1;
    std::string remembered;
    if (!store.ReadRegString("IP_ADDRESS", remembered).empty()) {
      Trace("Xelt_3rd DBA: Found IP Address in the registry. Using " + remembered + "\n");
      store.m_bIPFallback = 0;
      address = remembered;
    } else {
      address = kLoopback;
    }
  }
  Trace("Xelt_3rd DBA: IP Successfully read - IP=" + address + "\n");
  store.m_dwTSPIPAddress = configdb::IpStringToNumber(address);
}

}  // namespace config_db
}  // namespace korvane::provider
