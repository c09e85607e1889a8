/*
 * Chooses the name and password the provider logs in with and passes them to the association
 * request. LoginOfNodeType decides by dwSystem of the shared configuration: 5 gives the TAPIHOST
 * login with its password from the registry or the default, and other values give a direct login
 * built from two configuration fields. SendAssociationRequest builds a new login for each request,
 * and the login's destructor wipes the password when the call is over.
 */
#include "korvane/provider_link_setup/provider_login.h"

#include <string.h>

#include <algorithm>

#include "korvane/configdb/default_logins.h"
#include "korvane/platform/registry.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_key.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link_setup/association.h"

namespace korvane::provider {
namespace {

namespace defaults = configdb::default_logins;

// The dispatcher accepts the TAPIHOST login under the name its own defaults give it.
static_assert(defaults::kTSPLoginUser == kTapiHostLoginName);
// FieldText reads at most the field's size less one, so this equality bounds a configured user
// name to kMaxCstaUserLength octets.
static_assert(sizeof XELT_CFG_t::szCSTAUser == kMaxCstaUserLength + 1);

constexpr DWORD kThroughDispatcher = 5;
constexpr std::string_view kDefaultCstaUser = "AMHOST";
// The explicit length 6 keeps both NUL octets. A view made from the bare literal would stop at the
// first one and be empty.
constexpr std::string_view kDirectLinkSuffix{"\0TAPI\0", 6};

// A text field of the record, read within its size: a record without terminator cannot
// make the text run past its field.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return {field, ::strnlen(field, N - 1)};
}

std::string DirectLinkName() {
  std::string_view user = FieldText(Core().XeltCfg.szCSTAUser);
  if (user.empty()) user = kDefaultCstaUser;
  std::string name(user);
  name += kDirectLinkSuffix;
  return name;
}

std::string DirectLinkPassword() {
  const std::string_view configured = FieldText(Core().XeltCfg.szAMHOSTpassword);
  return std::string(configured.empty() ? defaults::kCSTAPassword : configured);
}

}  // namespace

ProviderLogin::~ProviderLogin() {
  // An ordinary memset just before the string is freed may be optimised away as a dead store;
  // explicit_bzero is not.
  if (!password.empty()) ::explicit_bzero(password.data(), password.size());
}

std::string TapiHostPassword() {
  platform::RegKey key;
  std::string password;
  // A key that does not open, a missing value and an empty value all lead to the default password.
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey,
                             platform::RegAccess::Read, &key) == platform::ERROR_SUCCESS &&
      key.QueryString(kTspLoginPasswordValue, &password) == platform::ERROR_SUCCESS &&
      !password.empty()) {
    return password;
  }
  return std::string(defaults::kTSPLoginPassword);
}

ProviderLogin LoginOfNodeType() {
  ProviderLogin login;
  if (Core().XeltCfg.dwSystem == kThroughDispatcher) {
    login.name = kTapiHostLoginName;
    login.password = TapiHostPassword();
  } else {
    login.name = DirectLinkName();
    login.password = DirectLinkPassword();
  }
  return login;
}

void SendAssociationRequest(DWORD dwSwitchID) {
  const ProviderLogin login = LoginOfNodeType();
  C3_Send_CSTA_AARQ_apdu(reinterpret_cast<const unsigned char*>(login.name.data()),
                         static_cast<DWORD>(login.name.size()), login.password, dwSwitchID);
}

}  // namespace korvane::provider
