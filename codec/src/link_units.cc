#include "korvane/codec/link_units.h"

#include "korvane/asn1/asn_oid.h"
#include "korvane/gen/operations.h"

namespace korvane::codec {

using namespace CSTA3V6;

namespace {

CSTAMsg Acse(ACSE_apdu::ChoiceIdEnum which) {
  CSTAMsg unit;
  unit.choiceId = CSTAMsg::aCSECid;
  unit.aCSE = new ACSE_apdu;
  unit.aCSE->choiceId = which;
  return unit;
}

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

// An external authentication value whose encoding is one External-authentication.
Authentication_value* ExternalAuthentication(External_authentication*& authentication) {
  auto* value = new Authentication_value;
  value->choiceId = Authentication_value::externalCid;
  value->external = new PrivatExtPassword;
  auto* encoding = value->external->encoding = new EncodingPassword;
  encoding->choiceId = EncodingPassword::single_ASN1_typeCid;
  authentication = encoding->single_ASN1_type = new External_authentication;
  return value;
}

}  // namespace

CSTAMsg Aarq(std::string_view user, std::string_view password) {
  CSTAMsg unit = Acse(ACSE_apdu::aarqCid);
  AARQ_apdu* aarq = unit.aCSE->aarq = new AARQ_apdu;
  aarq->application_context_name = asn1::CstaApplicationContextOid;
  aarq->sender_acse_requirements = AuthenticationRequired();
  External_authentication* authentication = nullptr;
  aarq->calling_authentication_value = ExternalAuthentication(authentication);
  auto* sender = authentication->sender_authentication = new Sender_authentication;
  sender->authentication_name.Init(user.data(), user.size());
  sender->authentication_password.Init(password.data(), password.size());
  aarq->user_information = VersionFour();
  return unit;
}

CSTAMsg Aare(bool accepted, std::string_view apsStamp, std::string_view systemVersion,
             bool respondingAuthentication) {
  CSTAMsg unit = Acse(ACSE_apdu::aareCid);
  AARE_apdu* aare = unit.aCSE->aare = new AARE_apdu;
  aare->application_context_name = asn1::CstaApplicationContextOid;
  aare->result = accepted ? Associate_result::accepted : Associate_result::rejected_transient;
  aare->result_source_diagnostic = new Associate_source_diagnostic;
  aare->result_source_diagnostic->choiceId = Associate_source_diagnostic::acse_service_userCid;
  aare->result_source_diagnostic->acse_service_user = new Associate_source_diagnosticInt(
      accepted ? Associate_source_diagnosticInt::null
               : Associate_source_diagnosticInt::authentication_failure);
  aare->responder_acse_requirements = AuthenticationRequired();
  if (respondingAuthentication) {
    External_authentication* authentication = nullptr;
    aare->responding_authentication_value = ExternalAuthentication(authentication);
    auto* responding = authentication->responding_authentication = new Responding_authentication;
    responding->aps_stamp.Init(apsStamp.data(), apsStamp.size());
    responding->system_version.Init(systemVersion.data(), systemVersion.size());
  }
  aare->user_information = VersionFour();
  return unit;
}

CSTAMsg Rlre() {
  CSTAMsg unit = EmptyRlre();
  unit.aCSE->rlre->reason = new Release_response_reason(Release_response_reason::normal);
  return unit;
}

CSTAMsg EmptyRlre() {
  CSTAMsg unit = Acse(ACSE_apdu::rlreCid);
  unit.aCSE->rlre = new RLRE_apdu;
  return unit;
}

CSTAMsg Abort(int source, int diagnostic) {
  CSTAMsg unit = Acse(ACSE_apdu::abrtCid);
  unit.aCSE->abrt = new ABRT_apdu;
  unit.aCSE->abrt->abort_source = source;
  unit.aCSE->abrt->abort_diagnostic = new ABRT_diagnostic;
  *unit.aCSE->abrt->abort_diagnostic = diagnostic;
  return unit;
}

CSTAMsg Invoke(std::int32_t invokeId, int operation, asn1::AsnType* argument) {
  CSTAMsg unit = Rose(ROSEapdus::roiv_apduCid);
  ROIVapdu* invoke = unit.rOSE->roiv_apdu = new ROIVapdu;
  invoke->invokeID = invokeId;
  invoke->operation_value = operation;
  invoke->argument = argument;
  return unit;
}

CSTAMsg Result(std::int32_t invokeId, int operation, asn1::AsnType* result) {
  CSTAMsg unit = Rose(ROSEapdus::rors_apduCid);
  RORSapdu* rors = unit.rOSE->rors_apdu = new RORSapdu;
  rors->invokeID = invokeId;
  rors->rORSapduSeq = new RORSapduSeq;
  rors->rORSapduSeq->operation_value = operation;
  rors->rORSapduSeq->result = result;
  return unit;
}

CSTAMsg GeneralProblemReject(std::int32_t problem) {
  CSTAMsg unit = Rose(ROSEapdus::rorj_apduCid);
  RORJapdu* reject = unit.rOSE->rorj_apdu = new RORJapdu;
  reject->invokeID = new RORJapduChoice;
  reject->invokeID->choiceId = RORJapduChoice::asnNullCid;
  reject->invokeID->asnNull = new asn1::AsnNull;
  reject->problem = new RORJapduChoice1;
  reject->problem->choiceId = RORJapduChoice1::generalProblemCid;
  reject->problem->generalProblem = new GeneralProblem(problem);
  return unit;
}

CSTAMsg SystemStatusResult(std::int32_t invokeId) {
  auto* noData = new SystemStatusRes;
  noData->choiceId = SystemStatusRes::noDataCid;
  noData->noData = new asn1::AsnNull;
  return Result(invokeId, CSTA3V6::kSystemStatus, noData);
}

}  // namespace korvane::codec
