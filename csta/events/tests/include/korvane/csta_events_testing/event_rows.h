// One row for every event type: the smallest value of the type (its mandatory members) and
// where its two choices put it, for the event type tests and for the codec's round trip of
// the reports inside an invoke of operation 21.
//
// Thread rules: none; every function builds its own values.
#pragma once

#include <string>
#include <vector>

#include "korvane/csta/events.h"

namespace korvane::testing {

struct EventRow {
  int family;           // choiceId of EventSpecificInfo
  int alternative;      // choiceId of the family choice
  std::string content;  // the event's members
  std::string path;     // what the trace text shows for the two choices
};

// The 61 event types, family by family, each in the order of its alternatives.
std::vector<EventRow> EveryEventRow();

// The row whose path is `path` ("callControlEvents.delivered"); throws when there is none.
EventRow EventRowOf(const std::string& path);

// The report of monitor 00 01 carrying the row's event, as hex.
std::string EventReportHex(const EventRow& row);

// The choiceId of the family choice that `info` holds; -1 for an unset family.
int FamilyChoiceId(const CSTA3V6::EventSpecificInfo& info);

}  // namespace korvane::testing
