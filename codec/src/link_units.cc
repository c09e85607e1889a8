/*
 * Builds complete association and remote-operation units as message trees ready for EncodeMessage.
 * A builder starts from an empty CSTAMsg and goes down through mutable_ accessors, which create
 * the member or pick the CHOICE alternative they name, so the path taken decides the kind of unit.
 * Aarq and Aare share the helpers for the authentication value and the CSTA version; Rlre extends
 * EmptyRlre, and SystemStatusResult goes through Result.
 */
#include "korvane/codec/link_units.h"

#include <memory>

#include "korvane/asn1/asn_oid.h"
#include "korvane/gen/operations.h"

namespace korvane::codec {

using namespace CSTA3V6;

namespace {

// Appends one entry, so a second call on the same list would announce the version twice. The bit
// string goes out as 03 03 00 10 00: bit 3, counted from the top of the first octet.
void VersionFour(asn1::AsnList<ExtInformationForCSTA>& list) {
  ExtInformationForCSTA* info = list.Append();
  info->mutable_encoding().mutable_single_ASN1_type().mutable_newDefinition().cSTAVersion.SetBit(
      CSTAVersion::versionFour);
}

// An external authentication value whose encoding is one External-authentication.
External_authentication& ExternalAuthentication(Authentication_value& value) {
  return value.mutable_external().mutable_encoding().mutable_single_ASN1_type();
}

}  // namespace

CSTAMsg Aarq(std::string_view user, std::string_view password) {
  CSTAMsg unit;
  AARQ_apdu& aarq = unit.mutable_aCSE().mutable_aarq();
  aarq.application_context_name = asn1::CstaApplicationContextOid;
  aarq.mutable_sender_acse_requirements().SetBit(ACSE_requirements::authentication);
  Sender_authentication& sender =
      ExternalAuthentication(aarq.mutable_calling_authentication_value())
          .mutable_sender_authentication();
  sender.authentication_name.Init(user.data(), user.size());
  sender.authentication_password.Init(password.data(), password.size());
  VersionFour(aarq.mutable_user_information());
  return unit;
}

// One flag drives both result and diagnostic, so they cannot disagree: a refusal encodes result 2
// with diagnostic 13. Without respondingAuthentication both strings are ignored, but the
// authentication requirement bit is still set.
CSTAMsg Aare(bool accepted, std::string_view apsStamp, std::string_view systemVersion,
             bool respondingAuthentication) {
  CSTAMsg unit;
  AARE_apdu& aare = unit.mutable_aCSE().mutable_aare();
  aare.application_context_name = asn1::CstaApplicationContextOid;
  aare.result = accepted ? Associate_result::accepted : Associate_result::rejected_transient;
  aare.mutable_result_source_diagnostic().set_acse_service_user(Associate_source_diagnosticInt(
      accepted ? Associate_source_diagnosticInt::null
               : Associate_source_diagnosticInt::authentication_failure));
  aare.mutable_responder_acse_requirements().SetBit(ACSE_requirements::authentication);
  if (respondingAuthentication) {
    Responding_authentication& responding =
        ExternalAuthentication(aare.mutable_responding_authentication_value())
            .mutable_responding_authentication();
    responding.aps_stamp.Init(apsStamp.data(), apsStamp.size());
    responding.system_version.Init(systemVersion.data(), systemVersion.size());
  }
  VersionFour(aare.mutable_user_information());
  return unit;
}

CSTAMsg Rlre() {
  CSTAMsg unit = EmptyRlre();
  unit.aCSE->rlre->set_reason(Release_response_reason(Release_response_reason::normal));
  return unit;
}

CSTAMsg EmptyRlre() {
  CSTAMsg unit;
  unit.mutable_aCSE().mutable_rlre();
  return unit;
}

CSTAMsg Abort(int source, int diagnostic) {
  CSTAMsg unit;
  ABRT_apdu& abort = unit.mutable_aCSE().mutable_abrt();
  abort.abort_source = source;
  abort.mutable_abort_diagnostic() = diagnostic;
  return unit;
}

// The argument pointer is stored as it is and belongs to the unit from then on: it must come from
// new, and the caller must neither delete it nor put it into a second unit.
CSTAMsg Invoke(std::int32_t invokeId, int operation, asn1::AsnType* argument) {
  CSTAMsg unit;
  ROIVapdu& invoke = unit.mutable_rOSE().mutable_roiv_apdu();
  invoke.invokeID = invokeId;
  invoke.operation_value = operation;
  invoke.argument = argument;
  return unit;
}

CSTAMsg Result(std::int32_t invokeId, int operation, asn1::AsnType* result) {
  CSTAMsg unit;
  RORSapdu& rors = unit.mutable_rOSE().mutable_rors_apdu();
  rors.invokeID = invokeId;
  // The mutable_ call creates the sequence, so it has to come before the next line, which follows
  // the raw pointer.
  rors.mutable_rORSapduSeq().operation_value = operation;
  rors.rORSapduSeq->result = result;
  return unit;
}

CSTAMsg GeneralProblemReject(std::int32_t problem) {
  CSTAMsg unit;
  RORJapdu& reject = unit.mutable_rOSE().mutable_rorj_apdu();
  reject.mutable_invokeID().mutable_asnNull();
  reject.mutable_problem().set_generalProblem(GeneralProblem(problem));
  return unit;
}

CSTAMsg SystemStatusResult(std::int32_t invokeId) {
  // The unique_ptr frees the value if choosing the alternative throws; release() hands it to the
  // unit.
  auto noData = std::make_unique<SystemStatusRes>();
  noData->mutable_noData();
  return Result(invokeId, CSTA3V6::kSystemStatus, noData.release());
}

}  // namespace korvane::codec
