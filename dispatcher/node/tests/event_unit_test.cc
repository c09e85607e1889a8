// Event reports read from the node's octets: written under a client's cross reference they
// are what the encoder makes of the decoded report under it, whatever the two lengths;
// family and alternative give the decoded report's filter bit; anything but a plain event
// report is left to the decoder.
#include "event_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/dispatcher/monitor_connector.h"
#include "korvane/pbx_node_sim/device_features.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::dispatcher {
namespace {

using namespace CSTA3V6;
using Octets = std::vector<std::uint8_t>;
namespace sim = pbx_node_sim;

const Octets kCallId = {0x00, 0x07};

// The message must be an event report invoke: the path runs through roiv_apdu unchecked, and the
// cast to a reference throws std::bad_cast for another argument type. The result refers into the
// message and is valid only as long as the message lives.
CSTAEventReportArgument& ArgumentOf(CSTAMsg& message) {
  return dynamic_cast<CSTAEventReportArgument&>(*message.rOSE->roiv_apdu->argument);
}

// The report with 3,000 octets of correlator data: lengths of three octets.
CSTAMsg LongHeldEvent(const Octets& crossRef) {
  CSTAMsg event =
      sim::MakeCallEvent(9, crossRef, CallControlEvents1::heldCid, kCallId, "200", "300");
  // 3000 is 0x0BB8, too large for a length of one or two octets, so the string and the elements
  // around it take the form 82 hh ll.
  const std::string correlator(3000, 'c');
  ArgumentOf(event).eventSpecificInfo->callControlEvents->held->correlatorData =
      new asn1::AsnOcts(correlator.data(), correlator.size());
  return event;
}

CSTAMsg FeatureEvent(const Octets& crossRef, sim::FeatureEvent::Kind kind) {
  return sim::MakeFeatureEvent(4, crossRef, {kind, "", "200"}, sim::DeviceFeatures{});
}

// A recipe instead of a finished message, because the tests build the same report under different
// cross references and compare the octets. That works only while make gives equal content each
// time, so each entry keeps its invoke id, call and devices fixed. A plain function pointer is
// enough since the lambdas capture nothing.
struct Report {
  const char* name;
  CSTAMsg (*make)(const Octets& crossRef);
};

// Entry 0 must stay a report whose outer length fits one octet: the long length test builds on it
// and would stop at its first check if longHeld stood here.
const Report kReports[] = {
    {"delivered",
     [](const Octets& x) {
       return sim::MakeCallEvent(1, x, CallControlEvents1::deliveredCid, kCallId, "200", "300");
     }},
    {"connectionCleared",
     [](const Octets& x) {
       return sim::MakeCallEvent(2, x, CallControlEvents1::connectionClearedCid, kCallId, "200",
                                 "300");
     }},
    {"longHeld", LongHeldEvent},
    {"doNotDisturb",
     [](const Octets& x) { return FeatureEvent(x, sim::FeatureEvent::kDoNotDisturb); }},
    {"buttonPress",
     [](const Octets& x) { return FeatureEvent(x, sim::FeatureEvent::kButtonPress); }},
};

TEST(EventUnit, WrittenUnderAnyCrossReferenceItIsTheEncodingOfTheDecodedReport) {
  // Lengths 0, 2, 4 and 200 give 16 pairs per report. From 2 to 200 octets the element's own
  // length grows from 02 to 81 C8 and the lengths around it have to follow; the opposite pair has
  // to shrink them again.
  const Octets crossRefs[] = {{}, {0x01, 0x00}, {0x00, 0x00, 0x12, 0x34}, Octets(200, 0x5A)};
  for (const Report& report : kReports) {
    for (const Octets& nodeCrossRef : crossRefs) {
      for (const Octets& clientCrossRef : crossRefs) {
        SCOPED_TRACE(std::string(report.name) + " node " + std::to_string(nodeCrossRef.size()) +
                     " client " + std::to_string(clientCrossRef.size()));
        const Octets unit = sim::EncodeUnit(report.make(nodeCrossRef));
        CEventUnit read;
        ASSERT_TRUE(read.Read(unit));
        EXPECT_EQ(Octets(read.CrossRef().begin(), read.CrossRef().end()), nodeCrossRef);

        // LengthWith sizes the buffer for the same cross reference length that WriteWith is then
        // given. A wrong size shows in the comparison with the encoder's octets, as vectors of
        // different sizes are unequal.
        Octets written(read.LengthWith(clientCrossRef.size()));
        // The returned place is the offset of the cross reference's value, behind its tag and
        // length. For an empty cross reference the range compared next is empty, and only the
        // comparison of the whole unit tells anything.
        const std::size_t place = read.WriteWith(clientCrossRef, written);
        EXPECT_EQ(Octets(written.begin() + place, written.begin() + place + clientCrossRef.size()),
                  clientCrossRef);
        EXPECT_EQ(written, sim::EncodeUnit(report.make(clientCrossRef)));
      }
    }
  }
}

// The node may write a length in more octets than it needs: under a cross reference of the
// same length its octets stand, under another the lengths are written anew.
TEST(EventUnit, ANodesLongLengthFormStandsUnlessTheCrossReferenceChangesLength) {
  const Octets shortForm = sim::EncodeUnit(kReports[0].make({0x01, 0x00}));
  // Putting 81 before the length octet is valid only if that octet is itself the length, so below
  // 80. A1 nn then becomes A1 81 nn, one octet longer with the same meaning.
  ASSERT_LT(shortForm[1], 0x80);
  Octets longForm = {shortForm[0], 0x81, shortForm[1]};  // the invoke's length as 81 nn
  longForm.insert(longForm.end(), shortForm.begin() + 2, shortForm.end());
  CEventUnit read;
  ASSERT_TRUE(read.Read(longForm));

  const Octets sameLength = {0x02, 0x00};
  Octets written(read.LengthWith(sameLength.size()));
  read.WriteWith(sameLength, written);
  const Octets crossRefElement = {0x55, 0x02, 0x01, 0x00};
  Octets expected = longForm;
  // Searching for tag, length and value together keeps a 01 00 elsewhere in the unit from
  // matching. The offset of 2 below then skips 55 02 and lands on the value.
  const auto element =
      std::search(expected.begin(), expected.end(), crossRefElement.begin(), crossRefElement.end());
  ASSERT_NE(element, expected.end());
  std::copy(sameLength.begin(), sameLength.end(), element + 2);
  EXPECT_EQ(written, expected);

  // Four octets instead of two change the enclosing lengths, so the 81 form is not carried over
  // and the result equals the encoder's own short form.
  const Octets longer = {0x00, 0x00, 0x02, 0x00};
  written.assign(read.LengthWith(longer.size()), 0);
  read.WriteWith(longer, written);
  EXPECT_EQ(written, sim::EncodeUnit(kReports[0].make(longer)));
}

TEST(EventUnit, FamilyAndAlternativeGiveTheDecodedReportsFilterBit) {
  for (const Report& report : kReports) {
    SCOPED_TRACE(report.name);
    CSTAMsg message = report.make({0x01, 0x00});
    const Octets unit = sim::EncodeUnit(message);
    CEventUnit read;
    ASSERT_TRUE(read.Read(unit));
    const EventFilterBit bit = FilterBitOf(read.Family(), read.Alternative());
    // Without this check two empty results would compare equal below, and a report with no filter
    // bit would pass.
    ASSERT_TRUE(bit.has_value());
    EXPECT_EQ(bit, FilterBitOf(*ArgumentOf(message).eventSpecificInfo));
  }
  // Both arguments count from zero: 17 is the last call control alternative and 7 the last family,
  // so 18 and 8 are the first values past the end.
  EXPECT_FALSE(FilterBitOf(0, 18).has_value()) << "call control has 18 alternatives";
  EXPECT_FALSE(FilterBitOf(8, 0).has_value()) << "there are 8 families";
}

// Octets of a delivered report on cross reference 01 00, changed by `edit`.
Octets Delivered(void (*edit)(Octets&)) {
  // The edits rely on fixed offsets: A1 and its length at 0, the invoke id 02 01 01 at 2, the
  // operation 02 01 15 at 5, 30 and its length at 8, 55 02 01 00 at 10, the family at 14, the
  // event at 16, its first element at 18. So u[7] holds operation 21, and u[17] and u[19] are
  // lengths. A longer invoke id or cross reference would shift what follows it.
  Octets unit = sim::EncodeUnit(sim::MakeCallEvent(
      1, Octets{0x01, 0x00}, CallControlEvents1::deliveredCid, kCallId, "200", "300"));
  // No length is adjusted after the edit, so a removed or added octet contradicts the outer
  // length, which is what those cases need.
  edit(unit);
  return unit;
}

TEST(EventUnit, AnythingButAPlainEventReportIsLeftToTheDecoder) {
  const struct {
    const char* name;
    Octets unit;
  } cases[] = {
      {"empty", {}},
      {"a monitorStart", sim::EncodeUnit(sim::MakeMonitorStart(3, "200"))},
      {"a result", sim::EncodeUnit(sim::MakeMonitorStartResult(3, Octets{0x01, 0x00}))},
      {"cut short", Delivered([](Octets& u) { u.pop_back(); })},
      {"an octet after it", Delivered([](Octets& u) { u.push_back(0); })},
      {"an indefinite length", Delivered([](Octets& u) { u[1] = 0x80; })},
      {"another operation", Delivered([](Octets& u) { u[7] = 22; })},
      {"no cross reference first", Delivered([](Octets& u) { u[10] = 0x04; })},
      {"nothing after the cross reference",
       {0xA1, 0x0C, 0x02, 0x01, 0x01, 0x02, 0x01, 0x15, 0x30, 0x04, 0x55, 0x02, 0x01, 0x00}},
      {"an event element overrunning its family",
       Delivered([](Octets& u) { u[17] = static_cast<std::uint8_t>(u[17] + 1); })},
      {"an element inside the event overrunning it",
       Delivered([](Octets& u) { u[19] = static_cast<std::uint8_t>(u[19] | 0x7F); })},
  };
  for (const auto& c : cases) {
    CEventUnit read;
    EXPECT_FALSE(read.Read(c.unit)) << c.name;
  }
}

}  // namespace
}  // namespace korvane::dispatcher
