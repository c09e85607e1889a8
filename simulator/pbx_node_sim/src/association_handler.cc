/*
 * Answers the association units of a link. OnUnit hands an AARQ to Associate, which takes the
 * login out of it, compares it with the accepted logins and sends the AARE. After an accepting
 * AARE come the systemStatus invoke and, where the behaviour asks for them, the undecodable units;
 * after a refusing one comes only a log line with the reason. Behaviour and logins are fetched
 * anew for each AARQ, so a repeated attempt is judged by the settings of that moment.
 */
#include "association_handler.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;

namespace {

// The login of an AARQ, if it carries one: calling-authentication-value, external,
// encoding single-ASN1-type, sender-authentication.
std::optional<CstaLogin> LoginOf(const AARQ_apdu& aarq) {
  const Authentication_value* value = aarq.calling_authentication_value;
  if (value == nullptr || value->choiceId != Authentication_value::externalCid ||
      value->external == nullptr || value->external->encoding == nullptr) {
    return std::nullopt;
  }
  const EncodingPassword* encoding = value->external->encoding;
  if (encoding->choiceId != EncodingPassword::single_ASN1_typeCid ||
      encoding->single_ASN1_type == nullptr ||
      encoding->single_ASN1_type->sender_authentication == nullptr) {
    return std::nullopt;
  }
  const Sender_authentication& sender = *encoding->single_ASN1_type->sender_authentication;
  // Both strings are copied, so the login does not depend on the lifetime of the decoded unit.
  return CstaLogin{std::string(sender.authentication_name.View()),
                   std::string(sender.authentication_password.View())};
}

// The length is given because the suffix starts with a NUL: measured as a C string it would be
// empty, and ends_with would then match every user.
constexpr std::string_view kProviderSuffix{"\0TAPI\0", 6};

bool Accepts(const std::vector<CstaLogin>& logins, const CstaLogin& login) {
  return std::find(logins.begin(), logins.end(), login) != logins.end();
}

// The user as a reader can take it: the provider's direct-link form named as such, other
// octets outside printable ASCII as \xNN.
std::string UserText(std::string_view user) {
  std::string form;
  // The suffix is cut off before the loop, so its NULs do not show up as \x00 in the text.
  if (user.ends_with(kProviderSuffix)) {
    user.remove_suffix(kProviderSuffix.size());
    form = " (the provider's direct-link form)";
  }
  std::string text = "\"";
  for (const char c : user) {
    // Without the cast an octet from 0x80 up could be negative and index outside kDigits. 0xE9
    // gives \xe9: 0xE9 >> 4 is 14, 'e', and 0xE9 & 0x0F is 9.
    const auto octet = static_cast<unsigned char>(c);
    if (octet >= 0x20 && octet < 0x7F && c != '"' && c != '\\') {
      text += c;
    } else {
      static constexpr char kDigits[] = "0123456789abcdef";
      text += "\\x";
      text += kDigits[octet >> 4];
      text += kDigits[octet & 0x0F];
    }
  }
  return text + "\"" + form;
}

// Why the node refuses the login, for its log.
std::string RefusalReason(const NodeBehaviour& behaviour, const std::vector<CstaLogin>& logins,
                          const CstaLogin& login) {
  // The order matters: the general refusal wins over reasons that depend on the login itself.
  if (behaviour.refuseLogins) return "the node was told to refuse every login";
  std::string_view user = login.user;
  if (user.ends_with(kProviderSuffix)) {
    user.remove_suffix(kProviderSuffix.size());
    if (Accepts(logins, CstaLogin{std::string(user), login.password}))
      return "provider logins are off (ProviderLogin is 0 or not set)";
  }
  for (const CstaLogin& accepted : logins) {
    if (accepted.user == login.user) return "wrong password";
  }
  return "unknown user";
}

// Units of a broken node: each a tag that never ends (0xFF octets), no BER a decoder
// takes.
void SendUndecodable(PbxLink& link, std::uint32_t units, std::size_t octets) {
  if (units == 0 || octets == 0) return;
  const std::vector<std::uint8_t> unit(octets, 0xFF);
  for (std::uint32_t i = 0; i < units; ++i) {
    if (!link.SendOctets(unit)) return;
  }
}

void Associate(PbxLink& link, const AARQ_apdu& aarq) {
  NodeBehaviour behaviour = link.behaviour();
  const std::vector<CstaLogin> logins =
      behaviour.readLogins ? behaviour.readLogins() : behaviour.logins;
  std::optional<CstaLogin> login = LoginOf(aarq);
  // The login is tested before it is dereferenced, so an AARQ without one is refused with no
  // comparison.
  bool accepted = !behaviour.refuseLogins && login && Accepts(logins, *login);
  link.Send(MakeAare(accepted, behaviour.apsStamp, behaviour.systemVersion));
  if (!accepted) {
    const std::string prefix = "pbx_node_sim: link " + std::to_string(link.number()) + ": ";
    link.Log(login ? prefix + "login of user " + UserText(login->user) +
                         " refused: " + RefusalReason(behaviour, logins, *login) + "\n"
                   : prefix + "login refused: the AARQ carries no login\n");
    return;
  }
  // At once: a dispatcher aborts its clients when no systemStatus follows before its next
  // tick.
  link.Send(MakeSystemStatusInvoke(link.NextInvokeId()));
  SendUndecodable(link, behaviour.undecodableUnits, behaviour.undecodableOctets);
}

}  // namespace

// True means the unit was taken, even when nothing is sent: an AARQ choice with a null body
// matches no branch and still returns true.
bool AssociationHandler::OnUnit(PbxLink& link, const codec::CSTAMsg& unit) {
  if (unit.choiceId != CSTAMsg::aCSECid || unit.aCSE == nullptr) return false;
  const ACSE_apdu& acse = *unit.aCSE;
  if (acse.choiceId == ACSE_apdu::aarqCid && acse.aarq != nullptr) {
    Associate(link, *acse.aarq);
  } else if (acse.choiceId == ACSE_apdu::rlrqCid) {
    link.Send(MakeRlre());
  } else if (acse.choiceId == ACSE_apdu::abrtCid) {
    link.Close();
  }
  return true;
}

}  // namespace korvane::pbx_node_sim
