/*
 * Builds association and systemStatus units as object trees of the codec's classes, and converts
 * units to and from octets and to readable text. Acse and Rose start a unit by setting the outer
 * choice and the kind of APDU; the Make functions then hang the matching body under it. At every
 * choice the choiceId and the pointer that is set must name the same alternative. The parts are
 * allocated with new and linked into the unit, and nothing here deletes them.
 */
#include "korvane/pbx_node_sim/units.h"

#include <sstream>

#include "korvane/codec/password_mask.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;

namespace {

// Leaves the body pointer of the chosen APDU unset: the caller must allocate the one that `which`
// names before the unit is encoded.
CSTAMsg Acse(ACSE_apdu::ChoiceIdEnum which) {
  CSTAMsg unit;
  unit.choiceId = CSTAMsg::aCSECid;
  unit.aCSE = new ACSE_apdu;
  unit.aCSE->choiceId = which;
  return unit;
}

// As with Acse, the caller still has to attach the body, here an invoke, a result or an error.
CSTAMsg Rose(ROSEapdus::ChoiceIdEnum which) {
  CSTAMsg unit;
  unit.choiceId = CSTAMsg::rOSECid;
  unit.rOSE = new ROSEapdus;
  unit.rOSE->choiceId = which;
  return unit;
}

ACSE_requirements* AuthenticationRequired() {
  auto* requirements = new ACSE_requirements;
  requirements->SetBit(ACSE_requirements::authentication);
  return requirements;
}

// One user-information element: the new definition with CSTA version four only.
asn1::AsnList<ExtInformationForCSTA>* VersionFour() {
  auto* list = new asn1::AsnList<ExtInformationForCSTA>;
  ExtInformationForCSTA* info = list->Append();
  info->encoding = new EncodingCsta;
  info->encoding->choiceId = EncodingCsta::single_ASN1_typeCid;
  auto* userInfo = info->encoding->single_ASN1_type = new ACSEUserInformationForCSTA;
  userInfo->choiceId = ACSEUserInformationForCSTA::newDefinitionCid;
  userInfo->newDefinition = new NewACSEUserInformationForCSTA;
  userInfo->newDefinition->cSTAVersion.SetBit(CSTAVersion::versionFour);
  return list;
}

// An external authentication value, its encoding a single External-authentication.
Authentication_value* ExternalAuthentication(External_authentication*& authentication) {
  // The reference parameter hands back the innermost object, which already hangs in the returned
  // value. The caller fills either its sender or its responding part and has nothing left to
  // attach.
  auto* value = new Authentication_value;
  value->choiceId = Authentication_value::externalCid;
  value->external = new PrivatExtPassword;
  auto* encoding = value->external->encoding = new EncodingPassword;
  encoding->choiceId = EncodingPassword::single_ASN1_typeCid;
  authentication = encoding->single_ASN1_type = new External_authentication;
  return value;
}

}  // namespace

CSTAMsg MakeAarq(std::string_view user, std::string_view password) {
  CSTAMsg unit = Acse(ACSE_apdu::aarqCid);
  AARQ_apdu* aarq = unit.aCSE->aarq = new AARQ_apdu;
  aarq->application_context_name = asn1::CstaApplicationContextOid;
  aarq->sender_acse_requirements = AuthenticationRequired();
  External_authentication* authentication = nullptr;
  aarq->calling_authentication_value = ExternalAuthentication(authentication);
  auto* sender = authentication->sender_authentication = new Sender_authentication;
  // The length goes along because a string_view need not end in a NUL.
  sender->authentication_name.Init(user.data(), user.size());
  sender->authentication_password.Init(password.data(), password.size());
  aarq->user_information = VersionFour();
  return unit;
}

CSTAMsg MakeAare(bool accepted, std::string_view apsStamp, std::string_view systemVersion) {
  CSTAMsg unit = Acse(ACSE_apdu::aareCid);
  AARE_apdu* aare = unit.aCSE->aare = new AARE_apdu;
  aare->application_context_name = asn1::CstaApplicationContextOid;
  aare->result = accepted ? Associate_result::accepted : Associate_result::rejected_transient;
  aare->result_source_diagnostic = new Associate_source_diagnostic;
  aare->result_source_diagnostic->choiceId = Associate_source_diagnostic::acse_service_userCid;
  // The diagnostic is present in both answers; null is here the enumerator for nothing to report,
  // not a null pointer.
  aare->result_source_diagnostic->acse_service_user = new Associate_source_diagnosticInt(
      accepted ? Associate_source_diagnosticInt::null
               : Associate_source_diagnosticInt::authentication_failure);
  aare->responder_acse_requirements = AuthenticationRequired();
  // A refusal skips only this block: it still carries the requirements and the user information,
  // but neither stamp nor version.
  if (accepted) {
    External_authentication* authentication = nullptr;
    aare->responding_authentication_value = ExternalAuthentication(authentication);
    auto* responding = authentication->responding_authentication = new Responding_authentication;
    responding->aps_stamp.Init(apsStamp.data(), apsStamp.size());
    responding->system_version.Init(systemVersion.data(), systemVersion.size());
  }
  aare->user_information = VersionFour();
  return unit;
}

CSTAMsg MakeRlrq() {
  CSTAMsg unit = Acse(ACSE_apdu::rlrqCid);
  unit.aCSE->rlrq = new RLRQ_apdu;
  return unit;
}

CSTAMsg MakeRlre() {
  CSTAMsg unit = Acse(ACSE_apdu::rlreCid);
  unit.aCSE->rlre = new RLRE_apdu;
  // The reason is held by pointer, so it has to be allocated before a value can be assigned
  // through it.
  unit.aCSE->rlre->reason = new Release_response_reason;
  *unit.aCSE->rlre->reason = Release_response_reason::normal;
  return unit;
}

CSTAMsg MakeAbort(int source, int diagnostic) {
  CSTAMsg unit = Acse(ACSE_apdu::abrtCid);
  unit.aCSE->abrt = new ABRT_apdu;
  unit.aCSE->abrt->abort_source = source;
  unit.aCSE->abrt->abort_diagnostic = new ABRT_diagnostic;
  *unit.aCSE->abrt->abort_diagnostic = diagnostic;
  return unit;
}

CSTAMsg MakeSystemStatusInvoke(std::int32_t invokeId) {
  CSTAMsg unit = Rose(ROSEapdus::roiv_apduCid);
  ROIVapdu* invoke = unit.rOSE->roiv_apdu = new ROIVapdu;
  invoke->invokeID = invokeId;
  invoke->operation_value = kSystemStatusOperation;
  auto* argument = new SystemStatusArg;
  argument->systemStatus = SystemStatus::normal;
  // Filled through its own type first, since the invoke holds its argument as a general ASN.1 type
  // without a systemStatus member.
  invoke->argument = argument;
  return unit;
}

CSTAMsg MakeSystemStatusResult(std::int32_t invokeId) {
  CSTAMsg unit = Rose(ROSEapdus::rors_apduCid);
  RORSapdu* result = unit.rOSE->rors_apdu = new RORSapdu;
  // Must be the id of the invoke being answered, as the requester matches the two by it.
  result->invokeID = invokeId;
  // Operation value and result sit together in this sequence, so a result with a value has to name
  // its operation again.
  result->rORSapduSeq = new RORSapduSeq;
  result->rORSapduSeq->operation_value = kSystemStatusOperation;
  auto* noData = new SystemStatusRes;
  noData->choiceId = SystemStatusRes::noDataCid;
  noData->noData = new asn1::AsnNull;
  result->rORSapduSeq->result = noData;
  return unit;
}

CSTAMsg MakeGenericError(std::int32_t invokeId) {
  CSTAMsg unit = Rose(ROSEapdus::roer_apduCid);
  ROERapdu* error = unit.rOSE->roer_apdu = new ROERapdu;
  // An error names no operation, so the invoke id alone ties it to its request; that lets one
  // builder serve refusals of any operation.
  error->invokeID = invokeId;
  error->error_value = kUniversalFailureErrorValue;
  error->parameter = new UniversalFailure;
  error->parameter->choiceId = UniversalFailure::operationCid;
  error->parameter->operation = new OperationErrors(OperationErrors::generic);
  return unit;
}

Octets EncodeUnit(const CSTAMsg& unit) {
  // Starts with a full block as room for the encoder, then cuts it to the length returned: 40
  // octets written leave a vector of 40, and 0 leaves it empty.
  Octets octets(codec::kEncodeBlockSize);
  octets.resize(codec::EncodeMessage(unit, octets.data(), octets.size()));
  return octets;
}

std::unique_ptr<CSTAMsg> DecodeUnit(std::span<const std::uint8_t> octets) {
  auto unit = std::make_unique<CSTAMsg>();
  // On failure the unique_ptr frees the partly filled unit, so no caller gets to see it.
  if (!codec::DecodeMessage(*unit, octets.data(), octets.size())) return nullptr;
  return unit;
}

std::string UnitText(const CSTAMsg& unit) {
  std::ostringstream text;
  codec::PrintMessage(unit, text);
  return text.str();
}

std::string MaskedHex(std::span<const std::uint8_t> octets) {
  // Masking overwrites octets in place, so it works on a copy and the caller's data stays as it
  // was.
  Octets masked(octets.begin(), octets.end());
  codec::MaskAuthenticationPasswords(masked.data(), masked.size());
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Two digits and a separator per octet, one character more than needed: 3 octets reserve 9 and
  // use 8.
  text.reserve(masked.size() * 3);
  for (std::uint8_t octet : masked) {
    if (!text.empty()) text += ' ';
    // The high half comes first: 0x2F gives 2, then F.
    text += kDigits[octet >> 4];
    text += kDigits[octet & 0x0F];
  }
  return text;
}

}  // namespace korvane::pbx_node_sim
