// The login the provider presents in its association request, by node type: through the
// dispatcher (node type 5) "TAPIHOST" with its own password, towards a PBX node the
// configured CSTA user (or "AMHOST") in its direct-link form (user, NUL, "TAPI", NUL) with
// the configured password.
//
// No password is a literal of the code: the TAPIHOST password is the provider's registry
// value "TSPLoginPassword", and both defaults come from the one default-logins settings file
// that the dispatcher's configuration falls back to as well, so both sides agree.
//
// Thread rules: any thread; reads XeltCfg and the registry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// REG_SZ in the provider's key: the password of the TAPIHOST login.
inline constexpr std::string_view kTspLoginPasswordValue = "TSPLoginPassword";
inline constexpr std::string_view kTapiHostLoginName = "TAPIHOST";
// szCSTAUser holds at most this many characters; the direct-link name adds 6 octets.
inline constexpr std::size_t kMaxCstaUserLength = 43;

struct ProviderLogin {
  std::string name;  // octets, NULs included
  std::string password;
  ~ProviderLogin();  // the password does not stay behind in freed memory
};

// The login of the configured node type (XeltCfg.dwSystem).
ProviderLogin LoginOfNodeType();

// The TAPIHOST password: "TSPLoginPassword" when it is a non-empty REG_SZ, else the default.
std::string TapiHostPassword();

// The association request of the switch: C3_Send_CSTA_AARQ_apdu with the login its node type
// calls for.
void SendAssociationRequest(tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
