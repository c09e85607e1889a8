#include <string.h>

#include "korvane/asn1/asn_oid.h"
#include "korvane/codec.h"
#include "korvane/provider/csta_trace.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/provider_link/send_out.h"
#include "korvane/provider_link_setup/association.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

constexpr int kSystemStatusOperation = 211;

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

// Encodes, traces and sends the unit; the encoding is wiped afterwards, since an association
// request carries the password.
void SendUnit(const CSTAMsg& unit, DWORD dwSwitchID, DWORD requestId, const char* sender) {
  unsigned char octets[codec::kEncodeBlockSize];
  const std::size_t length = codec::EncodeMessage(unit, octets, sizeof octets);
  TraceCsta3Message(kTraceSent, unit);
  if (length == 0) {
    DebugText("\n\nXelt_3rd.TSP: %s, the unit could not be encoded, dwSwitchID: %lu\n\n", sender,
              dwSwitchID);
    return;
  }
  SendOutCstaData(octets, static_cast<std::int32_t>(length), dwSwitchID, requestId);
  ::explicit_bzero(octets, length);
}

asn1::AsnList<ExtInformationForCSTA>* VersionFourUserInformation() {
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

Authentication_value* SenderAuthentication(const unsigned char* name, DWORD nameLength,
                                           std::string_view password) {
  auto* value = new Authentication_value;
  value->choiceId = Authentication_value::externalCid;
  value->external = new PrivatExtPassword;
  auto* encoding = value->external->encoding = new EncodingPassword;
  encoding->choiceId = EncodingPassword::single_ASN1_typeCid;
  auto* authentication = encoding->single_ASN1_type = new External_authentication;
  auto* sender = authentication->sender_authentication = new Sender_authentication;
  sender->authentication_name.Init(reinterpret_cast<const char*>(name), nameLength);
  sender->authentication_password.Init(password.data(), password.size());
  return value;
}

}  // namespace

void C3_Send_CSTA_AARQ_apdu(const unsigned char* name, DWORD nameLength, std::string_view password,
                            DWORD dwSwitchID) {
  CSTAMsg unit = Acse(ACSE_apdu::aarqCid);
  AARQ_apdu* aarq = unit.aCSE->aarq = new AARQ_apdu;
  aarq->application_context_name = asn1::CstaApplicationContextOid;
  aarq->sender_acse_requirements = new ACSE_requirements;
  aarq->sender_acse_requirements->SetBit(ACSE_requirements::authentication);
  aarq->calling_authentication_value = SenderAuthentication(name, nameLength, password);
  aarq->user_information = VersionFourUserInformation();
  SendUnit(unit, dwSwitchID, ASN1_REQID_AARQ, "C3_Send_CSTA_AARQ_apdu");
}

void C3_Send_CSTA_RLRE_apdu(DWORD dwSwitchID) {
  CSTAMsg unit = Acse(ACSE_apdu::rlreCid);
  unit.aCSE->rlre = new RLRE_apdu;
  unit.aCSE->rlre->reason = new Release_response_reason(Release_response_reason::normal);
  SendUnit(unit, dwSwitchID, ASN1_REQID_RLRE, "C3_Send_CSTA_RLRE_apdu");
}

void C3_Send_CSTA_ABRT_apdu(DWORD dwSwitchID) {
  CSTAMsg unit = Acse(ACSE_apdu::abrtCid);
  unit.aCSE->abrt = new ABRT_apdu;
  unit.aCSE->abrt->abort_source = ABRT_source::acse_service_user;
  unit.aCSE->abrt->abort_diagnostic = new ABRT_diagnostic;
  *unit.aCSE->abrt->abort_diagnostic = ABRT_diagnostic::no_reason_given;
  SendUnit(unit, dwSwitchID, ASN1_REQID_ABRT, "C3_Send_CSTA_ABRT_apdu");
}

void C3_Send_CSTA_reject(DWORD dwSwitchID) {
  CSTAMsg unit = Rose(ROSEapdus::rorj_apduCid);
  RORJapdu* reject = unit.rOSE->rorj_apdu = new RORJapdu;
  reject->invokeID = new RORJapduChoice;
  reject->invokeID->choiceId = RORJapduChoice::asnNullCid;
  reject->invokeID->asnNull = new asn1::AsnNull;
  reject->problem = new RORJapduChoice1;
  reject->problem->choiceId = RORJapduChoice1::generalProblemCid;
  reject->problem->generalProblem = new GeneralProblem(GeneralProblem::badlyStructuredAPDU);
  SendUnit(unit, dwSwitchID, ASN1_REQID_REJECT_CSTA3, "C3_Send_CSTA_reject");
}

void C3_Send_CSTA_result_systemStatus(LONG invokeId, DWORD dwSwitchID) {
  CSTAMsg unit = Rose(ROSEapdus::rors_apduCid);
  RORSapdu* result = unit.rOSE->rors_apdu = new RORSapdu;
  result->invokeID = invokeId;
  result->rORSapduSeq = new RORSapduSeq;
  result->rORSapduSeq->operation_value = kSystemStatusOperation;
  auto* noData = new SystemStatusRes;
  noData->choiceId = SystemStatusRes::noDataCid;
  noData->noData = new asn1::AsnNull;
  result->rORSapduSeq->result = noData;
  SendUnit(unit, dwSwitchID, ASN1_REQID_SYSTEMSTATUS_RESULT, "C3_Send_CSTA_result_systemStatus");
}

}  // namespace korvane::provider
