/*
 * Makes the association, status, error and reject units the node exchanges, and converts units to
 * and from octets and text. Most makers forward to the shared codec builders; the release request
 * and the invoke reject are put together here. EncodeUnit and DecodeUnit are the two directions of
 * the wire form, while UnitText and MaskedHex serve for display.
 */
#include "korvane/pbx_node_sim/units.h"

#include <sstream>

#include "korvane/codec/password_mask.h"
#include "korvane/codec_units/csta_units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;

CSTAMsg MakeAarq(std::string_view user, std::string_view password) {
  return codec::units::Aarq(user, password);
}

// A refusal carries no responding authentication.
CSTAMsg MakeAare(bool accepted, std::string_view apsStamp, std::string_view systemVersion) {
  return codec::units::Aare(accepted, apsStamp, systemVersion, accepted);
}

CSTAMsg MakeRlrq() {
  CSTAMsg unit;
  unit.mutable_aCSE().mutable_rlrq();
  return unit;
}

CSTAMsg MakeRlre() { return codec::units::Rlre(); }

CSTAMsg MakeAbort(int source, int diagnostic) { return codec::units::Abort(source, diagnostic); }

CSTAMsg MakeSystemStatusInvoke(std::int32_t invokeId) {
  return codec::units::SystemStatusInvoke(invokeId);
}

CSTAMsg MakeSystemStatusResult(std::int32_t invokeId) {
  return codec::units::SystemStatusResult(invokeId);
}

CSTAMsg MakeGenericError(std::int32_t invokeId) {
  return codec::units::UniversalError(invokeId, UniversalFailure::operationCid,
                                      OperationErrors::generic);
}

CSTAMsg MakeInvokeReject(std::int32_t invokeId) {
  CSTAMsg unit;
  RORJapdu& reject = unit.mutable_rOSE().mutable_rorj_apdu();
  // The id goes in as the integer alternative, the one that RejectFor in unit_match.cc compares.
  reject.mutable_invokeID().set_asnInt(invokeId);
  reject.mutable_problem().set_invokeProblem(InvokeProblem(InvokeProblem::mistypedArgument));
  return unit;
}

CSTAMsg MakeError(std::int32_t invokeId, UniversalFailure::ChoiceIdEnum family, int value) {
  return codec::units::UniversalError(invokeId, family, value);
}

// Gives an empty string for a missing device and for identifiers other than a dialing number, so
// callers need no null check. The result is a copy and does not depend on the device's lifetime.
std::string DialingNumberOf(const DeviceID* device) {
  if (device == nullptr || device->deviceIdentifier == nullptr ||
      device->deviceIdentifier->choiceId != DeviceIDChoice::dialingNumberCid ||
      device->deviceIdentifier->dialingNumber == nullptr) {
    return {};
  }
  return std::string(device->deviceIdentifier->dialingNumber->View());
}

Octets EncodeUnit(const CSTAMsg& unit) {
  // The unit is encoded into a full-sized block, which is then cut to the length the encoder
  // returns.
  Octets octets(codec::kEncodeBlockSize);
  octets.resize(codec::EncodeMessage(unit, octets.data(), octets.size()));
  return octets;
}

std::unique_ptr<CSTAMsg> DecodeUnit(std::span<const std::uint8_t> octets) {
  auto unit = std::make_unique<CSTAMsg>();
  // Failure is reported as null, and the partly filled unit is dropped with its unique_ptr.
  if (!codec::DecodeMessage(*unit, octets.data(), octets.size())) return nullptr;
  return unit;
}

std::string UnitText(const CSTAMsg& unit) {
  std::ostringstream text;
  codec::PrintMessage(unit, text);
  return text.str();
}

std::string MaskedHex(std::span<const std::uint8_t> octets) {
  // Masking works in place, so it is done on a copy; the caller's octets stay fit for decoding or
  // sending. It has to come before the first digit is written.
  Octets masked(octets.begin(), octets.end());
  codec::MaskAuthenticationPasswords(masked.data(), masked.size());
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Two digits and a separator for each octet. The octets 60 0F give "60 0F", 5 characters of the
  // 6 reserved.
  text.reserve(masked.size() * 3);
  for (std::uint8_t octet : masked) {
    if (!text.empty()) text += ' ';
    text += kDigits[octet >> 4];
    text += kDigits[octet & 0x0F];
  }
  return text;
}

}  // namespace korvane::pbx_node_sim
