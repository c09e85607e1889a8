// The login check of client associations.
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

// Same length and same octets: a password with a trailing NUL is another password.
bool Matches(const configdb::CApplicationLogin& login, std::string_view user,
             std::string_view password) {
  return user == login.sUser && password == login.sPassword;
}

std::int32_t Refuse(const char* before, std::string_view address, const char* after) {
  LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventLoginRefused,
                  before + std::string(address) + after);
  return kRefused;
}

std::int32_t RefuseAddress(std::string_view address) {
  return Refuse("Login from wrong IP ", address, " detected");
}

std::int32_t RefuseLogin(std::string_view address) {
  return Refuse("Login with wrong Login/Passwort from IP ", address, " detected");
}

}  // namespace

std::int32_t CQVRProxy::CheckLogin(std::string_view address, std::string_view user,
                                   std::string_view password) {
  const std::uint32_t client = configdb::IpStringToNumber(address);
  std::lock_guard lock(loginLock_);
  const configdb::CQVRConfig* config = Configuration();
  if (config == nullptr) return RefuseLogin(address);

  const bool listsApply = systemType_ == kSystemWithClientLists;
  if (Matches(config->loginTSP, user, password)) {
    return !listsApply || config->IsTSPAddress(client) ? kApplicationLogin : RefuseAddress(address);
  }
  if (Matches(config->loginCSP, user, password)) {
    return !listsApply || config->IsCSPAddress(client) ? kApplicationLogin : RefuseAddress(address);
  }
  if (Matches(config->loginTSP1Line, user, password)) {
    return config->IsTSP1LineAddress(client) ? kDefaultLogin : RefuseAddress(address);
  }
  return RefuseLogin(address);
}

bool CQVRProxy::IsTSP1LineDevice(std::string_view device, std::uint32_t address) {
  std::lock_guard lock(loginLock_);
  const configdb::CQVRConfig* config = Configuration();
  return config != nullptr && config->IsTSP1LineDevice(device, address);
}

void CQVRProxy::ReportWrongLogin(std::string_view address) { RefuseLogin(address); }

}  // namespace korvane::dispatcher
