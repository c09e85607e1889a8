/*
 * Supplies hex fixtures for the smallest value of each event type and wraps them into whole event
 * reports. EveryEventRow builds the table from short shared fragments, EventRowOf picks one row by
 * its path, and EventReportHex puts the two choice tags and the report around the row's content.
 * After a test has decoded such a report, FamilyChoiceId gives the inner alternative to hold
 * against the row. A row's family and alternative thus serve twice, as tag numbers on the way in
 * and as expected choiceIds on the way out. The fragments are strings set up during static
 * initialisation, so the table is for test bodies, not for the static initialisers of other files.
 */
#include "korvane/csta_events_testing/event_rows.h"

#include <initializer_list>
#include <stdexcept>

#include "event_test_util.h"

namespace korvane::testing {

namespace {

using namespace korvane::csta::events_testing;  // NOLINT: the event fixtures' building blocks

// Puts a space before a part only once the result holds text, so "A" and "B" give "A B" with no
// leading space. An empty part after the first would still add its space.
std::string Cat(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// The string fragments must stay above DELIVERY, which reads them while it is being initialised:
// within one file, namespace-scope objects are set up in the order of their definitions.
const std::string C = kConnection, S = kSubject, CG = kCalling, CD = kCalled, R = kRedirection,
                  D = kDevice, CAUSE = "0A 01 16";
// Shared by the six call control events with the same mandatory members. The decoder takes members
// in sequence, so the order here is part of the fixture: connection, subject, calling, called,
// last redirection device, cause.
const std::string DELIVERY = Cat({C, S, CG, CD, R, CAUSE});

}  // namespace

// Builds a fresh vector on each call, so a caller may change or keep its rows without touching
// another's.
std::vector<EventRow> EveryEventRow() {
  // The seven voice unit events have the same two mandatory members, so one content serves them
  // all and just the alternative's tag tells them apart on the wire.
  const std::string voice = Cat({C, "04 01 4D"});
  // Lengths inside literal fragments are counted by hand and must follow each edit: in the
  // charging row, 0B covers the 8 octets from A0 06 and the 3 of 0A 01 01. The path must be
  // spelled as the trace prints it, even where the C++ member is spelled differently, because the
  // round trip test searches the printed text for it.
  return {
      {0, 0, Cat({C, S, CAUSE}), "callControlEvents.bridged"},
      {0, 1, Cat({C, CAUSE}), "callControlEvents.callCleared"},
      {0, 2, Cat({C, S, S, "30 00", CAUSE}), "callControlEvents.conferenced"},
      {0, 3, Cat({C, S, CAUSE}), "callControlEvents.connectionCleared"},
      {0, 4, DELIVERY, "callControlEvents.delivered"},
      {0, 5, Cat({C, S, D, CAUSE}), "callControlEvents.digitsDialed"},
      {0, 6, Cat({C, S, S, R, CAUSE}), "callControlEvents.diverted"},
      {0, 7, DELIVERY, "callControlEvents.established"},
      {0, 8, DELIVERY, "callControlEvents.failed"},
      {0, 9, Cat({C, S, CAUSE}), "callControlEvents.held"},
      {0, 10, Cat({C, S, CD, "30 06 0A 01 00 0A 01 01", CAUSE}),
       "callControlEvents.networkCapabilitiesChanged"},
      {0, 11, DELIVERY, "callControlEvents.networkReached"},
      {0, 12, DELIVERY, "callControlEvents.offered"},
      {0, 13, Cat({C, S, CD, CAUSE}), "callControlEvents.originated"},
      {0, 14, DELIVERY, "callControlEvents.queued"},
      {0, 15, Cat({C, S, CAUSE}), "callControlEvents.retrieved"},
      {0, 16, Cat({C, S, CAUSE}), "callControlEvents.serviceInitiated"},
      {0, 17, Cat({C, S, S, "A1 00", CAUSE}), "callControlEvents.transferred"},
      {1, 0, Cat({C, S}), "callAssociatedEvents.callInformation"},
      {1, 1, Cat({C, D, "30 0B A0 06 30 04 02 02 01 F4 0A 01 01"}),
       "callAssociatedEvents.charging"},
      {1, 2, Cat({C, "16 02 31 32"}), "callAssociatedEvents.digitsGeneratedEvent"},
      {1, 3, C, "callAssociatedEvents.telephonyTonesGeneratedEvent"},
      {1, 4, Cat({Tlv(0x30, Cat({D, C, "4E 01 03"})), CAUSE}),
       "callAssociatedEvents.serviceCompletionFailure"},
      {2, 0, Cat({C, S, "0A 01 00"}), "mediaAttachmentEvents.mediaAttached"},
      {2, 1, Cat({C, S, "0A 01 01"}), "mediaAttachmentEvents.mediaDetached"},
      {3, 0, Cat({S, "04 01 31"}), "physicalDevicFeatureeEvents.buttonInformation"},
      {3, 1, Cat({S, "04 01 31"}), "physicalDevicFeatureeEvents.buttonPress"},
      {3, 2, Cat({S, "02 01 02 02 01 10 16 01 41"}), "physicalDevicFeatureeEvents.displayUpdated"},
      {3, 3, Cat({S, "04 01 31 01 01 00"}), "physicalDevicFeatureeEvents.hookswitch"},
      {3, 4, Cat({S, "04 01 31 02 01 03"}), "physicalDevicFeatureeEvents.lampMode"},
      {3, 5, Cat({S, "01 01 FF"}), "physicalDevicFeatureeEvents.messageWaiting"},
      {3, 6, Cat({S, "04 01 31 02 01 05"}), "physicalDevicFeatureeEvents.microphoneGain"},
      {3, 7, Cat({S, "04 01 31 01 01 FF"}), "physicalDevicFeatureeEvents.microphoneMute"},
      {3, 8, Cat({S, "04 01 31"}), "physicalDevicFeatureeEvents.ringerStatus"},
      {3, 9, Cat({S, "04 01 31 01 01 FF"}), "physicalDevicFeatureeEvents.speakerMute"},
      {3, 10, Cat({S, "04 01 31 0A 01 00"}), "physicalDevicFeatureeEvents.speakerVolume"},
      {4, 0, S, "logicalDeviceFeatureEvents.agentBusy"},
      {4, 1, S, "logicalDeviceFeatureEvents.agentLoggedOn"},
      {4, 2, S, "logicalDeviceFeatureEvents.agentLoggedOff"},
      {4, 3, S, "logicalDeviceFeatureEvents.agentNotReady"},
      {4, 4, S, "logicalDeviceFeatureEvents.agentReady"},
      {4, 5, S, "logicalDeviceFeatureEvents.agentWorkingAfterCall"},
      {4, 6, Cat({S, "01 01 FF"}), "logicalDeviceFeatureEvents.autoAnswer"},
      {4, 7, Cat({S, "01 01 FF 02 01 1E"}), "logicalDeviceFeatureEvents.autoWorkMode"},
      {4, 8, Cat({S, S, "01 01 00"}), "logicalDeviceFeatureEvents.callBack"},
      {4, 9, Cat({S, S, "01 01 FF"}), "logicalDeviceFeatureEvents.callBackMessage"},
      {4, 10, Cat({D, "01 01 FF"}), "logicalDeviceFeatureEvents.callerIDStatus"},
      {4, 11, Cat({S, "01 01 FF"}), "logicalDeviceFeatureEvents.doNotDisturb"},
      {4, 12, Cat({S, "01 01 FF"}), "logicalDeviceFeatureEvents.forwarding"},
      {4, 13, Cat({S, "01 01 00"}), "logicalDeviceFeatureEvents.routeingMode"},
      {5, 0, S, "deviceMaintenanceEvents.backInService"},
      {5, 1, S, "deviceMaintenanceEvents.deviceCapabilityChanged"},
      {5, 2, S, "deviceMaintenanceEvents.outOfService"},
      {6, 0, voice, "voiceUnitEvents.play"},
      {6, 1, voice, "voiceUnitEvents.record"},
      {6, 2, voice, "voiceUnitEvents.review"},
      {6, 3, voice, "voiceUnitEvents.stop"},
      {6, 4, voice, "voiceUnitEvents.suspendPlay"},
      {6, 5, voice, "voiceUnitEvents.suspendRecord"},
      {6, 6, voice, "voiceUnitEvents.voiceAttributesChange"},
      {7, 0, "04 01 41", "vendorSpecEvents.privateEvent"},
  };
}

// Dereferences just the pointer that info.choiceId selects, so that pointer must be set, as it is
// after a successful decode.
int FamilyChoiceId(const CSTA3V6::EventSpecificInfo& info) {
  using CSTA3V6::EventSpecificInfo;
  switch (info.choiceId) {
    case EventSpecificInfo::callControlEventsCid:
      return info.callControlEvents->choiceId;
    case EventSpecificInfo::callAssociatedEventsCid:
      return info.callAssociatedEvents->choiceId;
    case EventSpecificInfo::mediaAttachmentEventsCid:
      return info.mediaAttachmentEvents->choiceId;
    case EventSpecificInfo::physicalDeviceFeatureEventsCid:
      return info.physicalDeviceFeatureEvents->choiceId;
    case EventSpecificInfo::logicalDeviceFeatureEventsCid:
      return info.logicalDeviceFeatureEvents->choiceId;
    case EventSpecificInfo::deviceMaintenanceEventsCid:
      return info.deviceMaintenanceEvents->choiceId;
    case EventSpecificInfo::voiceUnitEventsCid:
      return info.voiceUnitEvents->choiceId;
    case EventSpecificInfo::vendorSpecEventsCid:
      return info.vendorSpecEvents->choiceId;
  }
  // No row has a negative alternative, so this value cannot match one by accident.
  return -1;
}

std::string EventReportHex(const EventRow& row) {
  // 0xA0 is the context-specific, constructed tag base. The held row (0, 9) has 12 content octets
  // and becomes 30 14 55 02 00 01 A0 0E A9 0C and then its content. The sum works for numbers up
  // to 30; 31 would give 0xBF, which announces a tag number in further octets.
  return Report(0xA0u + static_cast<unsigned>(row.family),
                0xA0u + static_cast<unsigned>(row.alternative), row.content);
}

// Returns a copy, since the table searched is a temporary that dies with the loop.
EventRow EventRowOf(const std::string& path) {
  for (const EventRow& row : EveryEventRow()) {
    if (row.path == path) return row;
  }
  // Throwing makes a mistyped path fail at once instead of feeding an empty row to the decoder.
  throw std::invalid_argument("no event row " + path);
}

}  // namespace korvane::testing
