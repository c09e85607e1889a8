/*
 * Builds event reports about one fixed station, each as a tree of newly allocated message objects.
 * A builder fills the event, sets it in its category's choice (physical, logical or maintenance),
 * wraps that in an EventSpecificInfo and passes it to EventReportInvoke, which takes over the
 * tree. The two button reports can also carry one vendor element, packed by NewExtensions into the
 * event's private data. Optional arguments decide whether a member exists at all, not just its
 * value.
 */
#include "korvane/provider_testing/device_event_reports.h"

#include <utility>

#include "korvane/csta/dialing_number.h"
#include "korvane/privdata/office_private_data.h"
#include "korvane/provider_testing/event_reports.h"

namespace korvane::testing {

using namespace CSTA3V6;
using privdata::OfficePrivateDataElement;

namespace {

// The device of every report in this file; a test's monitor and its expectations have to be about
// this number.
constexpr char kStation[] = "301";

// Allocates a new object on each call, because the event it is put in becomes part of a tree with
// a single owner.
SubjectDeviceID* NewSubject() {
  auto* subject = new SubjectDeviceID;
  subject->choiceId = SubjectDeviceID::deviceIdentifierCid;
  subject->deviceIdentifier = csta::NewDialingNumber(kStation);
  return subject;
}

// The extensions of one vendor element.
CSTACommonArguments* NewExtensions(OfficePrivateDataElement element) {
  // The element is wrapped from the inside out: into a one-element list, then the vendor data,
  // then the manufacturer's private data, then the extensions. At each choice the id has to match
  // the member filled, or a reader would look at the wrong one.
  privdata::OfficePrivateData data;
  data.choiceId = privdata::OfficePrivateData::PrivateDataListCid;
  *data.officePrivateDataElementList.emplace().Append() = std::move(element);
  auto* extensions = new CSTACommonArguments;
  extensions->privateData = new asn1::AsnList<CSTAPrivateData>;
  CSTAPrivateData* item = extensions->privateData->Append();
  item->choiceId = CSTAPrivateData::private1Cid;
  item->private1 = new PrivateDataChoice;
  item->private1->choiceId = PrivateDataChoice::comPrivateDataCid;
  item->private1->comPrivateData = new PrivateDataChoiceSeq;
  // Names the manufacturer whose format the private data has, so it belongs together with the
  // OfficePrivateData set next.
  item->private1->comPrivateData->manufacturer = asn1::AsnOid{1, 3, 12, 2, 1107, 15};
  item->private1->comPrivateData->pnPrivateData = std::move(data);
  return extensions;
}

// Takes over events: the info points to it from here on, so a caller passes a fresh object and
// does not delete it.
EventSpecificInfo* Physical(PhysicalDeviceFeatureEvents1* events) {
  auto* info = new EventSpecificInfo;
  info->choiceId = EventSpecificInfo::physicalDeviceFeatureEventsCid;
  info->physicalDeviceFeatureEvents = events;
  return info;
}

EventSpecificInfo* Logical(LogicalDeviceFeatureEvents1* events) {
  auto* info = new EventSpecificInfo;
  info->choiceId = EventSpecificInfo::logicalDeviceFeatureEventsCid;
  info->logicalDeviceFeatureEvents = events;
  return info;
}

}  // namespace

codec::CSTAMsg HookswitchReport(std::string_view crossRefId, bool onHook) {
  auto* events = new PhysicalDeviceFeatureEvents1;
  events->choiceId = PhysicalDeviceFeatureEvents1::hookswitchCid;
  events->hookswitch = new HookswitchEvent;
  events->hookswitch->device = NewSubject();
  // The length is given because the single octet is zero; read as a C string it would be empty.
  events->hookswitch->hookswitch = asn1::AsnOcts("\x00", 1);
  // The on-hook state travels in this flag alone; the octet above is the same for both states.
  events->hookswitch->hookswitchOnHook = onHook;
  return EventReportInvoke(1, crossRefId, Physical(events));
}

codec::CSTAMsg DoNotDisturbReport(std::string_view crossRefId, bool on) {
  auto* events = new LogicalDeviceFeatureEvents1;
  events->choiceId = LogicalDeviceFeatureEvents1::doNotDisturbCid;
  events->doNotDisturb = new DoNotDisturbEvent;
  events->doNotDisturb->device = NewSubject();
  events->doNotDisturb->doNotDisturbOn = on;
  return EventReportInvoke(1, crossRefId, Logical(events));
}

codec::CSTAMsg ForwardingReport(std::string_view crossRefId, std::optional<std::int32_t> type,
                                bool on, std::optional<std::string> destination) {
  auto* events = new LogicalDeviceFeatureEvents1;
  events->choiceId = LogicalDeviceFeatureEvents1::forwardingCid;
  events->forwarding = new ForwardingEvent;
  events->forwarding->device = NewSubject();
  // Tests whether a type was given, not its value, so type 0 is sent as a member holding 0 while
  // nullopt sends none.
  if (type) events->forwarding->forwardingType = new ForwardingType(*type);
  events->forwarding->forwardStatus = on;
  // Independent of on: a report that switches forwarding off can still name a destination.
  if (destination) events->forwarding->forwardTo = csta::NewDialingNumber(*destination);
  return EventReportInvoke(1, crossRefId, Logical(events));
}

codec::CSTAMsg MessageWaitingReport(std::string_view crossRefId, bool on) {
  auto* events = new PhysicalDeviceFeatureEvents1;
  events->choiceId = PhysicalDeviceFeatureEvents1::messageWaitingCid;
  events->messageWaiting = new MessageWaitingEvent;
  events->messageWaiting->targetDevice = NewSubject();
  events->messageWaiting->messageWaitingOn = on;
  return EventReportInvoke(1, crossRefId, Physical(events));
}

// Back in and out of service are two different events rather than one event with a flag, so the
// choice id and the member change together. Their category has no helper like Physical or Logical
// and is wrapped here.
codec::CSTAMsg ServiceStateReport(std::string_view crossRefId, bool backInService) {
  auto* events = new DeviceMaintenanceEvents1;
  if (backInService) {
    events->choiceId = DeviceMaintenanceEvents1::backInServiceCid;
    events->backInService = new BackInServiceEvent;
    events->backInService->device = NewSubject();
  } else {
    events->choiceId = DeviceMaintenanceEvents1::outOfServiceCid;
    events->outOfService = new OutOfServiceEvent;
    events->outOfService->device = NewSubject();
  }
  auto* info = new EventSpecificInfo;
  info->choiceId = EventSpecificInfo::deviceMaintenanceEventsCid;
  info->deviceMaintenanceEvents = events;
  return EventReportInvoke(1, crossRefId, info);
}

codec::CSTAMsg ButtonInformationReport(std::string_view crossRefId, std::string_view button,
                                       std::optional<std::string> function,
                                       std::optional<std::string> number) {
  auto* events = new PhysicalDeviceFeatureEvents1;
  events->choiceId = PhysicalDeviceFeatureEvents1::buttonInformationCid;
  auto* event = events->buttonInformation = new ButtonInformationEvent;
  event->device = NewSubject();
  // Pointer and size keep the button id binary: the two octets 00 05 stay two octets, zero byte
  // included.
  event->button = asn1::AsnOcts(button.data(), button.size());
  if (number) event->buttonAssociatedNumber = csta::NewDialingNumber(*number);
  if (function) {
    OfficePrivateDataElement element;
    // An empty but set function still adds the element, with no octets in it; only nullopt leaves
    // the extensions out.
    element.Set<OfficePrivateDataElement::PrivButtonInformationCid>(
        {privdata::Octets(function->begin(), function->end()), {}});
    event->extensions = NewExtensions(std::move(element));
  }
  return EventReportInvoke(1, crossRefId, Physical(events));
}

codec::CSTAMsg ButtonPressReport(std::string_view crossRefId, std::string_view button,
                                 std::optional<bool> serviceMode) {
  auto* events = new PhysicalDeviceFeatureEvents1;
  events->choiceId = PhysicalDeviceFeatureEvents1::buttonPressCid;
  auto* event = events->buttonPress = new ButtonPressEvent1;
  event->device = NewSubject();
  event->button = asn1::AsnOcts(button.data(), button.size());
  // Asks whether the flag was given, not whether it is true: false yields an element carrying
  // false, nullopt yields no private data.
  if (serviceMode) {
    OfficePrivateDataElement element;
    element.Set<OfficePrivateDataElement::PrivButtonPressEventInfoCid>({*serviceMode, {}});
    event->extensions = NewExtensions(std::move(element));
  }
  return EventReportInvoke(1, crossRefId, Physical(events));
}

}  // namespace korvane::testing
