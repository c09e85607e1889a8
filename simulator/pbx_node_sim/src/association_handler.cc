#include "association_handler.h"

#include <algorithm>
#include <optional>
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
  return CstaLogin{std::string(sender.authentication_name.View()),
                   std::string(sender.authentication_password.View())};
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
  std::optional<CstaLogin> login = LoginOf(aarq);
  bool accepted =
      !behaviour.refuseLogins && login &&
      std::find(behaviour.logins.begin(), behaviour.logins.end(), *login) != behaviour.logins.end();
  link.Send(MakeAare(accepted, behaviour.apsStamp, behaviour.systemVersion));
  if (!accepted) return;
  // At once: a dispatcher aborts its clients when no systemStatus follows before its next
  // tick.
  link.Send(MakeSystemStatusInvoke(link.NextInvokeId()));
  SendUndecodable(link, behaviour.undecodableUnits, behaviour.undecodableOctets);
}

}  // namespace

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
