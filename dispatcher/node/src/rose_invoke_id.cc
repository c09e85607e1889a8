/*
 * Reads and replaces the invoke id in each of the four kinds of remote operations unit, so that
 * routing code can treat requests, results, errors and rejects alike.
 */
#include "rose_invoke_id.h"

namespace korvane::dispatcher {

using namespace CSTA3V6;

namespace {

// The reject's integer invoke id; null when it carries NULL.
asn1::AsnInt* RejectedInvokeId(const RORJapdu* reject) {
  const RORJapduChoice* id = reject != nullptr ? reject->invokeID : nullptr;
  if (id == nullptr || id->choiceId != RORJapduChoice::asnIntCid) return nullptr;
  return id->asnInt;
}

}  // namespace

// The caller must make sure that the unit named by choiceId is there: only a reject is tested for
// null. An unknown choice gives none, like a reject without an id.
std::optional<std::int32_t> InvokeIdOf(const ROSEapdus& rose) {
  switch (rose.choiceId) {
    case ROSEapdus::roiv_apduCid:
      return static_cast<std::int32_t>(rose.roiv_apdu->invokeID);
    case ROSEapdus::rors_apduCid:
      return static_cast<std::int32_t>(rose.rors_apdu->invokeID);
    case ROSEapdus::roer_apduCid:
      return static_cast<std::int32_t>(rose.roer_apdu->invokeID);
    case ROSEapdus::rorj_apduCid:
      if (const asn1::AsnInt* id = RejectedInvokeId(rose.rorj_apdu)) {
        return static_cast<std::int32_t>(*id);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// Changes the unit in place, so one answer can be sent to several clients by setting each client's
// id just before its send.
void SetInvokeId(ROSEapdus& rose, std::int32_t invokeId) {
  switch (rose.choiceId) {
    case ROSEapdus::roiv_apduCid:
      rose.roiv_apdu->invokeID = invokeId;
      break;
    case ROSEapdus::rors_apduCid:
      rose.rors_apdu->invokeID = invokeId;
      break;
    case ROSEapdus::roer_apduCid:
      rose.roer_apdu->invokeID = invokeId;
      break;
    case ROSEapdus::rorj_apduCid:
      if (asn1::AsnInt* id = RejectedInvokeId(rose.rorj_apdu)) *id = invokeId;
      break;
  }
}

}  // namespace korvane::dispatcher
