// The monitoring and status operations (monitoring and snapshots, escape, system status,
// call-detail records, voice units, data collection, data paths and I/O) through the codec's
// entry points: the rows of the table-driven round trip, and whole units whose argument is
// broken on the wire or incomplete in memory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "operation_round_trip.h"
#include "rose_round_trip.h"

namespace korvane::codec {

namespace testing {

std::vector<OperationRow> MonitoringOperations() {
  return {
      {51, "30 03 04 01 41", "05 00"},
      {71, "30 07 30 05 80 03 31 32 33", "30 04 55 02 01 02"},
      {72, "30 09 55 02 01 02 30 03 80 01 00", "30 00"},
      {73, "30 04 55 02 01 02", "05 00"},
      {74, "30 05 30 03 81 01 05", "30 04 04 02 01 02"},
      {75, "30 05 6B 03 80 01 01", "30 04 80 02 01 02"},
      {76, "30 08 04 01 07 01 01 FF 77 00", ""},
      {77, "30 08 04 01 07 01 01 FF 76 00", ""},
      {110, "30 14 6B 03 80 01 01 80 01 02 81 01 00 82 01 0A 16 01 23 83 01 1E",
       "30 09 A0 04 04 02 00 07 80 01 0A"},
      {111, "30 06 A1 04 04 02 01 02", "05 00"},
      {112, "30 0D A0 04 04 02 00 07 04 02 41 42 0A 01 0B", "05 00"},
      {113, "30 0F 30 0A A0 03 04 01 01 A1 03 04 01 02 04 01 41", "05 00"},
      {114, "30 0C 04 02 48 69 0A 01 01 30 03 80 01 02", "7E 00"},
      {115, "30 09 A0 04 04 02 00 07 04 01 05", "05 00"},
      {116, "30 06 A1 04 04 02 01 02", "05 00"},
      {117, "30 06 A1 04 04 02 01 02", "05 00"},
      {118, "30 06 A1 04 04 02 01 02", "05 00"},
      {119, "30 13 6B 03 80 01 01 0A 01 00 30 06 04 01 31 82 01 05 04 01 58", "05 00"},
      {206, "30 06 04 01 01 0A 01 02", "30 03 0A 01 02"},
      {207, "30 09 03 02 04 80 03 03 07 28 00", "30 03 04 01 01"},
      {208, "30 03 04 01 01", ""},
      {209, "30 03 04 01 01", "05 00"},
      {210, "30 00", "30 03 0A 01 02"},
      {211, "30 03 0A 01 02", "05 00"},
      {212, "30 00", "05 00"},
      {213, "30 03 04 01 01", "05 00"},
      {340, "30 00", "30 04 04 02 00 01"},
      {341, "30 04 04 02 00 01", ""},
      {342, "30 04 04 02 00 01", "05 00"},
      {343, "30 0E 04 02 00 07 A0 05 16 03 31 32 23 0A 01 00", "05 00"},
      {344, "30 04 04 02 00 07", "05 00"},
      {345, "30 04 04 02 00 07", "05 00"},
      {346, "30 04 04 02 00 07", "05 00"},
      {347, "30 10 6B 03 80 01 01 0A 01 00 30 06 80 01 04 16 01 23", "30 04 04 02 00 07"},
      {348, "30 04 04 02 00 07", "05 00"},
      {349, "30 04 04 02 00 07", "05 00"},
      {360, "30 06 04 01 01 0A 01 00", "05 00"},
      {361, "30 08 04 01 01 02 01 00 30 00", "05 00"},
      {362, "30 03 04 01 01", "05 00"},
      {363, "30 03 0A 01 01", "30 04 04 02 00 07"},
      {364, "30 06 04 01 01 0A 01 03", "05 00"},
      {365, "05 00", "30 05 A0 03 04 01 AB"},
      {366, "30 05 A0 03 04 01 AB", ""},
      {367, "30 05 A0 03 04 01 AB", "05 00"},
      {368, "02 01 03", "05 00"},
      {500, "30 08 30 06 04 01 01 04 01 02", "30 03 04 01 4D"},
      {501, "30 03 04 01 4D", "05 00"},
      {502, "30 09 04 01 31 6B 04 80 02 01 02", "05 00"},
      {503, "30 06 04 01 4D 0A 01 05", "30 03 88 01 01"},
      {504, "30 08 6B 03 80 01 01 0A 01 01", "05 00"},
      {505, "30 0B 6B 03 80 01 01 04 01 4D 02 01 0A", "05 00"},
      {506, "30 07 6B 03 80 01 01 05 00", "05 00"},
      {507, "30 0A 6B 03 80 01 01 A1 03 02 01 32", "05 00"},
      {508, "30 05 6B 03 80 01 01", "05 00"},
      {509, "30 05 6B 03 80 01 01", "05 00"},
      {510, "30 04 16 02 48 69", "30 03 04 01 4D"},
      {511, "30 09 6B 03 80 01 01 80 02 1F 40", "30 03 04 01 4D"},
  };
}

}  // namespace testing

namespace {

using namespace testing;  // NOLINT: the codec's test helpers are the vocabulary here
using namespace CSTA3V6;  // NOLINT: the generated names are the vocabulary here

asn1::AsnType* ArgumentOf(CSTAMsg& m) { return m.rOSE->roiv_apdu->argument; }

TEST(ServiceTypesThroughTheCodec, ABrokenArgumentFailsTheWholeUnit) {
  // monitorStop without its cross reference
  Octets wire = korvane::testing::Hex(InvokeHex(73, "30 04 04 02 01 02"));
  CSTAMsg message;
  std::ostringstream errors;
  EXPECT_FALSE(DecodeMessage(message, wire.data(), wire.size(), &errors));
  EXPECT_NE(
      errors.str().find("ERROR - SEQUENCE is missing non-optional elmt 'crossRefIdentifier'."),
      std::string::npos)
      << errors.str();
}

// Builders fill every mandatory member; one that forgets does not get a broken unit on the
// wire: the encoding is refused as a whole.
TEST(ServiceTypesThroughTheCodec, AnIncompleteArgumentDoesNotEncode) {
  struct Case {
    int operation;
    const char* argument;
    void (*forget)(asn1::AsnType& argument);  // drops a mandatory member
  };
  const Case cases[] = {
      {51, "30 03 04 01 41",
       [](asn1::AsnType& a) {
         auto& escape = static_cast<EscapeArgument&>(a);
         delete escape.privateData;
         escape.privateData = nullptr;
       }},
      {71, "30 07 30 05 80 03 31 32 33",
       [](asn1::AsnType& a) {
         auto& monitor = static_cast<MonitorStartArgument&>(a);
         delete monitor.monitorObject;
         monitor.monitorObject = nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    CSTAMsg message;
    Octets wire = korvane::testing::Hex(InvokeHex(c.operation, c.argument));
    ASSERT_TRUE(DecodeMessage(message, wire.data(), wire.size()));
    c.forget(*ArgumentOf(message));
    unsigned char out[64];
    EXPECT_EQ(EncodeMessage(message, out, sizeof out), 0u);
  }
}

}  // namespace
}  // namespace korvane::codec
