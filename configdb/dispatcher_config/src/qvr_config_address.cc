// This PC's own address: the registry's choice, the address with rows of its own, or the
// first address of the host; remembered in the registry for the times none is found.
#include <algorithm>
#include <exception>

#include "config_trace.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/host_addresses.h"
#include "qvr_database.h"

namespace korvane::configdb {

using detail::ConfigTrace;

namespace {

bool HasDispatcherRows(CDatabase& db, std::uint32_t address) {
  CQVRRecordSet rs(&db);
  rs.SetFilter("biQVRIPAddress = ?", static_cast<double>(address));
  rs.Open();
  return !rs.IsEOF();
}

}  // namespace

std::string CQVRConfig::SelectOwnAddress() {
  try {
    std::uint32_t selected = 0;
    ReadRegistryDword("Xelt_3rd", "SelectedIP", selected);

    platform::HostAddresses& host = platform::CurrentHostAddresses();
    if (host.HostName().empty()) {
      ConfigTrace("CConfig:    Could not read the host name\n");
      return {};
    }
    const std::vector<std::uint32_t> addresses = host.IPv4Addresses();
    if (addresses.empty()) {
      ConfigTrace("CConfig:    Could not read the IP Address\n");
      return {};
    }

    for (std::uint32_t address : addresses) {
      if (platform::IsUsableOwnAddress(selected) && selected == address) {
        ConfigTrace("'SelectedIP' configured in registry matches one IP from this computer.\n");
        return IpNumberToString(address);
      }
    }

    CDatabase db;
    detail::OpenConfigurationDatabase(db);
    for (std::uint32_t address : addresses) {
      if (platform::IsUsableOwnAddress(address) && HasDispatcherRows(db, address)) {
        return IpNumberToString(address);
      }
    }
    // A loopback alias is taken only when there is nothing else, and then refused.
    const auto usable =
        std::find_if(addresses.begin(), addresses.end(), platform::IsUsableOwnAddress);
    return IpNumberToString(usable != addresses.end() ? *usable : addresses.front());
  } catch (...) {
    ConfigTrace("Unknown exception reading the IP address.\n");
    return {};
  }
}

void CQVRConfig::ResolveIPAddress() {
  std::string text = SelectOwnAddress();
  if (bManualIPAddress) text = sManualIPAddress;

  if (platform::IsUsableOwnAddress(IpStringToNumber(text))) {
    WriteRegistryString("IP_ADDRESS", text);
    bNoIPAddress = false;
  } else {
    text.clear();
    ReadRegistryString("IP_ADDRESS", text);
    if (text.empty()) bNoIPAddress = true;
  }
  dwOwnIPAddress = IpStringToNumber(text);
}

}  // namespace korvane::configdb
