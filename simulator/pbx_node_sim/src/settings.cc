/*
 * Supplies the logins the node accepts and its call behaviour, starting from built-in defaults and
 * laying registry values over them. Both loaders open the same key and share ReadLogins, while the
 * call flags are read by the full load alone. Nothing is cached, so a later call sees registry
 * changes, and a key that cannot be opened leaves the defaults.
 */
#include "korvane/pbx_node_sim/settings.h"

#include "korvane/pbx_node_sim/default_logins.h"
#include "korvane/platform/registry.h"

namespace korvane::pbx_node_sim {

CstaLogin ProviderDirectLogin(const CstaLogin& login) {
  using namespace std::string_literals;
  // The s suffix keeps the literal's full length. As a plain C string it would end at its leading
  // NUL and append nothing. A user of 3 characters becomes one of 3 + 6 = 9.
  return {login.user + "\0TAPI\0"s, login.password};
}

PbxNodeSettings DefaultPbxNodeSettings() {
  PbxNodeSettings settings;
  settings.logins.push_back({std::string(configdb::default_logins::kCSTAUser),
                             std::string(configdb::default_logins::kCSTAPassword)});
  return settings;
}

namespace {

// logins must hold at least one entry, as the first is overwritten in place. The provider's form
// is derived last so that it carries the configured user and password, not the defaults.
void ReadLogins(platform::RegKey& key, std::vector<CstaLogin>* logins) {
  CstaLogin& login = logins->front();
  key.QueryString("CSTAUser", &login.user);
  key.QueryString("CSTAPassword", &login.password);
  std::uint32_t providerLogin = 0;
  if (key.QueryDword("ProviderLogin", &providerLogin) == platform::ERROR_SUCCESS &&
      providerLogin != 0) {
    logins->push_back(ProviderDirectLogin(login));
  }
}

}  // namespace

std::vector<CstaLogin> LoadPbxNodeLogins() {
  std::vector<CstaLogin> logins = DefaultPbxNodeSettings().logins;
  platform::RegKey key;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kSettingsKey, platform::RegAccess::Read,
                             &key) == platform::ERROR_SUCCESS) {
    ReadLogins(key, &logins);
  }
  return logins;
}

PbxNodeSettings LoadPbxNodeSettings() {
  PbxNodeSettings settings = DefaultPbxNodeSettings();
  platform::RegKey key;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kSettingsKey, platform::RegAccess::Read,
                             &key) != platform::ERROR_SUCCESS) {
    return settings;
  }
  ReadLogins(key, &settings.logins);
  // A value that cannot be read leaves the default standing; otherwise 0 means false and any other
  // number true.
  const auto flag = [&key](const char* name, bool* value) {
    std::uint32_t number = 0;
    if (key.QueryDword(name, &number) == platform::ERROR_SUCCESS) *value = number != 0;
  };
  flag("ServiceInitiated", &settings.calls.serviceInitiatedFirst);
  flag("FarEndAnswers", &settings.calls.farEndAnswers);
  flag("FarEndClears", &settings.calls.farEndClears);
  return settings;
}

}  // namespace korvane::pbx_node_sim
