// The login check of client associations.
#include <algorithm>
#include <string>

#include "korvane/configdb/ip_address_text.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "proxy_events.h"

namespace korvane::dispatcher {

namespace {

constexpr std::int32_t kApplicationLogin = -1;
constexpr std::int32_t kDefaultLogin = 1;
constexpr std::int32_t kRefused = 0;
// Under this system type the provider and CSTA-application logins must also come from a
// listed client address.
constexpr std::int32_t kSystemWithClientLists = 5;

// Same length and same octets: a password with a trailing NUL is another password. Every
// octet is looked at whatever differs, so the time taken tells a guesser nothing of where.
bool SameOctets(std::string_view a, std::string_view b) {
  const std::size_t longer = std::max(a.size(), b.size());
  unsigned difference = a.size() != b.size() ? 1u : 0u;
  for (std::size_t i = 0; i < longer; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

bool Matches(const configdb::CApplicationLogin& login, std::string_view user,
             std::string_view password) {
  // Both compared whatever the user gives.
  const bool sameUser = SameOctets(user, login.sUser);
  const bool samePassword = SameOctets(password, login.sPassword);
  return sameUser && samePassword;
}

// Without a limit: the warning of a request the node already counted.
std::int32_t Refuse(PeerEventLimit* limit, const char* before, std::string_view address,
                    const char* after) {
  const std::string text = before + std::string(address) + after;
  if (limit != nullptr) {
    limit->Log(address, platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventLoginRefused,
               text);
  } else {
    LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventLoginRefused,
                    text);
  }
  return kRefused;
}

std::int32_t RefuseAddress(PeerEventLimit* limit, std::string_view address) {
  return Refuse(limit, "Login from wrong IP ", address, " detected");
}

std::int32_t RefuseLogin(PeerEventLimit* limit, std::string_view address) {
  return Refuse(limit, "Login with wrong Login/Passwort from IP ", address, " detected");
}

}  // namespace

std::int32_t CQVRProxy::CheckLogin(std::string_view address, std::string_view user,
                                   std::string_view password) {
  const std::uint32_t client = configdb::IpStringToNumber(address);
  std::lock_guard lock(loginLock_);
  const configdb::CQVRConfig* config = Configuration();
  PeerEventLimit* limit = &loginRecords_;
  if (config == nullptr) return RefuseLogin(limit, address);

  const bool listsApply = systemType_ == kSystemWithClientLists;
  // All three compared before any answer: which one matched takes no longer to find.
  const bool provider = Matches(config->loginTSP, user, password);
  const bool application = Matches(config->loginCSP, user, password);
  const bool singleLine = Matches(config->loginTSP1Line, user, password);
  if (provider) {
    return !listsApply || config->IsTSPAddress(client) ? kApplicationLogin
                                                       : RefuseAddress(limit, address);
  }
  if (application) {
    return !listsApply || config->IsCSPAddress(client) ? kApplicationLogin
                                                       : RefuseAddress(limit, address);
  }
  if (singleLine) {
    return config->IsTSP1LineAddress(client) ? kDefaultLogin : RefuseAddress(limit, address);
  }
  return RefuseLogin(limit, address);
}

bool CQVRProxy::IsTSP1LineDevice(std::string_view device, std::uint32_t address) {
  std::lock_guard lock(loginLock_);
  const configdb::CQVRConfig* config = Configuration();
  return config != nullptr && config->IsTSP1LineDevice(device, address);
}

void CQVRProxy::ReportWrongLogin(std::string_view address) { RefuseLogin(nullptr, address); }

}  // namespace korvane::dispatcher
