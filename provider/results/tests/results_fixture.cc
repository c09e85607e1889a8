/*
 * Drives the result handlers from both ends and records what they do. Units are encoded to octets
 * and fed to the receive path; invokes that come out are read from the fake link object, while
 * line and phone events arrive through callbacks that AddStation installs and are kept as text.
 * The event list and the call handle counter are shared by the whole process, so the fixture
 * clears them for each test and reads them under the provider lock. The remaining functions build
 * results, errors, rejects and private data for the tests to receive.
 */
#include "results_fixture.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_receive/get_csta3_data.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_requests/private_data.h"
#include "korvane/provider_testing/pbx_script.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

// Filled by the callbacks, which take no lock themselves: they count on being called with the
// provider lock held, the same lock under which TakeEvents and ClearEvents work.
Lines events;
// Starting at 0x100 makes the first new call of a test read as 100 in the event text.
std::uintptr_t nextCall = 0x100;

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

// A message without a name here is still recorded, as OTHER, so an unexpected event breaks an
// exact comparison. LINE_NEWCALL needs no case because RecordLine deals with it first.
const char* MessageName(tapi::DWORD message) {
  switch (message) {
    case tapi::LINE_ADDRESSSTATE:
      return "LINE_ADDRESSSTATE";
    case tapi::LINE_CALLINFO:
      return "LINE_CALLINFO";
    case tapi::LINE_CALLSTATE:
      return "LINE_CALLSTATE";
    case tapi::LINE_CLOSE:
      return "LINE_CLOSE";
    case tapi::LINE_GENERATE:
      return "LINE_GENERATE";
    case tapi::LINE_LINEDEVSTATE:
      return "LINE_LINEDEVSTATE";
    case tapi::PHONE_STATE:
      return "PHONE_STATE";
    case tapi::PHONE_CLOSE:
      return "PHONE_CLOSE";
    default:
      return "OTHER";
  }
}

void RecordLine(tapi::HTAPILINE, tapi::HTAPICALL htCall, tapi::DWORD message,
                tapi::DWORD_PTR param1, tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  // For a new call the second parameter is the address where the provider expects TAPI's handle.
  // It has to be written before returning, since later events for the call carry that handle.
  if (message == tapi::LINE_NEWCALL) {
    *reinterpret_cast<tapi::HTAPICALL*>(param2) = reinterpret_cast<tapi::HTAPICALL>(nextCall++);
    events.push_back("LINE_NEWCALL");
    return;
  }
  std::string text = std::string(MessageName(message)) + "(";
  // Events of the line itself have no call handle, and then the field is left out rather than
  // written as 0.
  if (htCall != nullptr) text += Hex(reinterpret_cast<std::uintptr_t>(htCall)) + ",";
  text += Hex(param1);
  // Just these two messages show their second parameter. An address state for address 0 with value
  // 8 becomes LINE_ADDRESSSTATE(0,8), while a device state of 4 becomes LINE_LINEDEVSTATE(4).
  if (message == tapi::LINE_ADDRESSSTATE || message == tapi::LINE_CALLSTATE)
    text += "," + Hex(param2);
  events.push_back(text + ")");
}

void RecordPhone(tapi::HTAPIPHONE, tapi::DWORD message, tapi::DWORD_PTR param1, tapi::DWORD_PTR,
                 tapi::DWORD_PTR) {
  events.push_back(std::string(MessageName(message)) + "(" + Hex(param1) + ")");
}

}  // namespace

// The fake link object is bound in the initializer list because object_ is a reference. The events
// are cleared because they outlive a single test.
ResultsTest::ResultsTest() : object_(GiveLinkObject(0)) {
  InstallProviderInterfaces();
  testing::ResetStoreSeams();
  ClearEvents();
  Core().XeltCfg.dwNumNodes = 1;
}

void ClearEvents() {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  events.clear();
  nextCall = 0x100;
}

// List and lock are handled in one step, so an event recorded by another thread lands in this
// result or the next, not in both. The handle counter runs on: a call announced after this still
// gets a new number.
Lines TakeEvents() {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  return std::exchange(events, {});
}

void AddStation(tapi::DWORD i, const char* number, bool withPhone) {
  // The count grows but does not shrink: adding station 0 again when there are three stations
  // leaves it at 3.
  Core().XeltCfg.dwNumStations = std::max<tapi::DWORD>(Core().XeltCfg.dwNumStations, i + 1);
  std::strncpy(Core().XeltCfg.szStationID[i], number, kStationIdSize);
  Core().StationSwitchID[i] = 0;
  // Adding a station a second time replaces its structure, so references taken earlier through
  // Line() must not be used afterwards, and fields set on the old structure are gone.
  Core().LineTable[i] = std::make_unique<LINE_STRUCTURE>();
  InitLineStructure(*Core().LineTable[i], i);
  // The index plus one keeps the handle of station 0 from being null.
  Core().LineTable[i]->htLine = reinterpret_cast<tapi::HTAPILINE>(std::uintptr_t{i} + 1);
  Core().LineTable[i]->lpfnEventProc = &RecordLine;
  // Without a phone the phone table's entry is left as it is; it is not cleared.
  if (!withPhone) return;
  Core().PhoneTable[i] = std::make_unique<PHONE_STRUCTURE>();
  InitPhoneStructure(*Core().PhoneTable[i]);
  Core().PhoneTable[i]->htPhone = reinterpret_cast<tapi::HTAPIPHONE>(std::uintptr_t{i} + 1);
  Core().PhoneTable[i]->lpfnEventProc = &RecordPhone;
}

// Going through the encoder means that a handler sees what survives the wire form, not the object
// the test built. A failed assertion here leaves just this function, and the test goes on.
void ResultsTest::Receive(const codec::CSTAMsg& unit) {
  const std::vector<std::uint8_t> octets = pbx_node_sim::EncodeUnit(unit);
  ASSERT_FALSE(octets.empty());
  GetCsta3Data(static_cast<tapi::DWORD>(octets.size()), octets.data(), 0);
}

std::vector<SentInvoke> ResultsTest::TakeSent() {
  std::vector<SentInvoke> invokes;
  const auto& sent = object_.SentUnits();
  // sentSeen_ keeps its place between calls and also moves past units that are skipped, so each
  // unit is looked at once.
  for (; sentSeen_ < sent.size(); ++sentSeen_) {
    auto unit = pbx_node_sim::DecodeUnit(sent[sentSeen_].octets);
    if (!unit || unit->choiceId != CSTAMsg::rOSECid ||
        unit->rOSE->choiceId != ROSEapdus::roiv_apduCid) {
      continue;
    }
    const auto id =
        static_cast<tapi::DWORD>(static_cast<std::int64_t>(unit->rOSE->roiv_apdu->invokeID));
    // The entry is copied when this is called, not when the invoke was sent. A test that wants to
    // see it pending must call this before receiving the answer.
    invokes.push_back(
        {static_cast<int>(unit->rOSE->roiv_apdu->operation_value), id, Core().InvokeIDtable[id]});
  }
  return invokes;
}

// Uses up the invokes just as TakeSent does, so a test has to choose one of the two for the same
// units.
std::vector<int> ResultsTest::SentOperations() {
  std::vector<int> operations;
  for (const SentInvoke& invoke : TakeSent()) operations.push_back(invoke.operation);
  return operations;
}

codec::CSTAMsg ResultUnit(std::int32_t invokeId, int operation, asn1::AsnType* result) {
  return testing::ResultOf(invokeId, operation, result);
}

// Starts from a generic error that holds the operation alternative. Apart from the two
// alternatives named below, the value simply replaces the operation's error value; for unspecified
// it is ignored, as a null has no content.
codec::CSTAMsg ErrorUnit(std::int32_t invokeId, int alternative, std::int32_t value) {
  codec::CSTAMsg unit = pbx_node_sim::MakeGenericError(invokeId);
  UniversalFailure& failure = *unit.rOSE->roer_apdu->parameter;
  if (alternative == UniversalFailure::unspecifiedCid) {
    // The old object is deleted while choiceId still names it; once the choice is switched, the
    // unit no longer refers to it.
    delete failure.operation;
    failure.choiceId = UniversalFailure::unspecifiedCid;
    failure.unspecified = new asn1::AsnNull;
  } else if (alternative == UniversalFailure::systemResourceAvailabilityCid) {
    delete failure.operation;
    failure.choiceId = UniversalFailure::systemResourceAvailabilityCid;
    failure.systemResourceAvailability = new SystemResourceAvailabilityErrors(value);
  } else {
    *failure.operation = value;
  }
  return unit;
}

codec::CSTAMsg RejectUnit(std::int32_t invokeId) {
  codec::CSTAMsg unit;
  unit.choiceId = CSTAMsg::rOSECid;
  unit.rOSE = new ROSEapdus;
  unit.rOSE->choiceId = ROSEapdus::rorj_apduCid;
  auto* reject = unit.rOSE->rorj_apdu = new RORJapdu;
  reject->invokeID = new RORJapduChoice;
  // A reject may lack an invoke id, and the choice then holds a null. RejectUnit(-1) takes this
  // path, whereas RejectUnit(0) carries the integer 0.
  if (invokeId < 0) {
    reject->invokeID->choiceId = RORJapduChoice::asnNullCid;
    reject->invokeID->asnNull = new asn1::AsnNull;
  } else {
    reject->invokeID->choiceId = RORJapduChoice::asnIntCid;
    reject->invokeID->asnInt = new asn1::AsnInt(invokeId);
  }
  reject->problem = new RORJapduChoice1;
  reject->problem->choiceId = RORJapduChoice1::generalProblemCid;
  reject->problem->generalProblem = new GeneralProblem(GeneralProblem::mistypedAPDU);
  return unit;
}

CSTACommonArguments* ElementExtensions(std::vector<privdata::OfficePrivateDataElement> elements) {
  auto* extensions = new CSTACommonArguments;
  // The list needs at least one element, since the first one creates the item. With three
  // elements, one comes from this call and the loop appends the other two in order.
  auto item = NewElementPrivateData(elements.front());
  auto& list = *item->private1->comPrivateData->pnPrivateData.officePrivateDataElementList;
  for (std::size_t i = 1; i < elements.size(); ++i) *list.Append() = elements[i];
  AppendPrivateData(*extensions, std::move(item));
  return extensions;
}

CSTACommonArguments* AclExtensions(const privdata::ACL2& frame) {
  auto* extensions = new CSTACommonArguments;
  std::array<std::uint8_t, privdata::kPackBufferSize> work{};
  privdata::OctetWriter out(work);
  // The buffer has a fixed size, so the packed length decides how many octets go into the private
  // data; the unused zeros behind them are left out.
  const std::size_t length = privdata::PackAclFrame(frame, out);
  AppendPrivateData(*extensions, NewRawPrivateData(std::span(work.data(), length)));
  return extensions;
}

// In a consistency snapshot this length tells the handler how many calls the device has, and so
// whether the list of items is complete.
privdata::OfficePrivateDataElement CallQueueLength(std::int32_t length) {
  privdata::OfficePrivateDataElement element;
  element.Set<privdata::OfficePrivateDataElement::PrivCallQLenCid>(length);
  return element;
}

privdata::OfficePrivateDataElement SdConnectionId(std::string_view callId, std::uint32_t route) {
  privdata::OfficePrivateDataElement element;
  // The id is copied from begin to end, so zero octets inside it are kept. In the alerting tests
  // route 0 stands for an inbound call and route 1 for an outbound one.
  element.Set<privdata::OfficePrivateDataElement::PrivSDConnectionIDCid>(
      {privdata::Octets(callId.begin(), callId.end()), route});
  return element;
}

}  // namespace korvane::provider
