// The traces of CSTA units without a trace library: text traces with their banners, hex
// dumps, and no password in either.
#include "korvane/provider/csta_trace.h"

#include <gtest/gtest.h>

#include "korvane/codec.h"
#include "korvane/codec_testing/hex.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "provider_core_fixture.h"

namespace korvane::provider {
namespace {

using korvane::testing::Hex;
using korvane::testing::Octets;

// A ROSE reject, and an association request of user "alice" with the password "52419".
constexpr const char* kReject = "A4 05 05 00 80 01 02";
// The unit has 50 octets. The name and the password are two neighbouring octet strings, each with
// tag 04 and length 05, and the last 13 octets, from BE on, are the user information.
constexpr const char* kLoginAarq =
    "60 30 A1 07 06 05 2B 0C 00 81 5A 8A 02 06 80 "
    "AC 14 A2 12 A0 10 A0 0E 04 05 61 6C 69 63 65 04 05 35 32 34 31 39 "
    "BE 0B 28 09 A0 07 A0 05 03 03 00 10 00";

class CstaTraceTest : public ProviderCoreTest {
 protected:
  static bool Decode(codec::CSTAMsg& message, const Octets& octets) {
    return codec::DecodeMessage(message, octets.data(), octets.size());
  }
};

// Each trace is a blank line, the banner with its direction, the decoded text and a closing line
// of 93 dashes. Received units point from PBX to PC, sent ones the other way.
TEST_F(CstaTraceTest, UnitsBetweenTheirDirectionsBannerAndTheClosingLine) {
  codec::CSTAMsg reject;
  ASSERT_TRUE(Decode(reject, Hex(kReject)));
  TraceCsta3Message(kTraceReceived, reject);
  TraceCsta3Message(kTraceSent, reject);
  const auto lines = traces_.Lines();
  const std::string banner =
      "-------------------- CSTA Phase 3 Trace-Output from Palvex TAPI Quarn V2.0 ---------- ";
  const std::string closing = std::string(93, '-') + "\n";
  // Guards the fixed indexes below; two traces of at least a blank line, a banner and a closing
  // line cannot give fewer than six.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "\n");
  EXPECT_EQ(lines[1], banner + "PBX -> PC\n");
  EXPECT_NE(lines[2].find("rorj-apdu"), std::string::npos) << lines[2];
  const auto received = std::find(lines.begin(), lines.end(), closing);
  ASSERT_NE(received, lines.end());
  // The first closing line ends the first trace; one step on is the blank line that opens the
  // second, and two steps on is its banner.
  EXPECT_EQ(*(received + 2), banner + "PBX <- PC\n");
  EXPECT_EQ(lines.back(), closing);
}

// Masking has to hold for a message whose decoding failed as well, since the fields read before
// the failure are still traced. Removing 4 of the last 13 octets makes the decoder fail only after
// it has read the password.
TEST_F(CstaTraceTest, AnAssociationRequestShowsItsPasswordAsAsterisksOfItsLength) {
  Octets octets = Hex(kLoginAarq);
  codec::CSTAMsg aarq;
  ASSERT_TRUE(Decode(aarq, octets));
  TraceCsta3Message(kTraceSent, aarq);

  // Cut inside its user information, the request fails to decode after its password.
  octets.resize(octets.size() - 4);
  codec::CSTAMsg cut;
  ASSERT_FALSE(Decode(cut, octets));
  TraceCsta3Message(kTraceReceived, cut);

  const std::string trace = TraceText();
  const std::string shown = "authentication-password = *****";
  const std::size_t first = trace.find(shown);
  ASSERT_NE(first, std::string::npos) << trace;
  // The character after the fifth asterisk must be something else, so the mask is exactly as long
  // as the five-character password.
  EXPECT_NE(trace[first + shown.size()], '*');
  EXPECT_NE(trace.find(shown, first + 1), std::string::npos) << "after the failed decode";
  EXPECT_EQ(trace.find("52419"), std::string::npos);
  EXPECT_NE(trace.find("authentication-name = \"alice\""), std::string::npos);
}

TEST_F(CstaTraceTest, HexDumps) {
  const Octets maint = Hex("1A 04");
  EXPECT_EQ(HexDumpAsn1Stream(maint.data(), maint.size()), "1A|04|");
  // A zero length gives an empty dump, the result on which HexTraceUnit returns without tracing.
  EXPECT_EQ(HexDumpAsn1Stream(maint.data(), 0), "");
  // The password's octets are masked, the rest of the unit stays.
  const Octets aarq = Hex(kLoginAarq);
  const std::string dump = HexDumpAsn1Stream(aarq.data(), aarq.size());
  // Masking replaces octets one for one: 50 octets still give 150 characters, so positions in the
  // dump match those in the unit.
  EXPECT_EQ(dump.size(), 3 * aarq.size());
  EXPECT_EQ(dump.find("35|32|34|31|39|"), std::string::npos) << dump;
  // Each password octet becomes 2A, the asterisk, while its length octet 05 and the BE that
  // follows stay readable.
  EXPECT_NE(dump.find("61|6C|69|63|65|04|05|2A|2A|2A|2A|2A|BE|"), std::string::npos) << dump;
}

// A dwTrace of 0 turns off both kinds of trace. The hex dump comes back empty even for a unit with
// octets, so callers can test the result instead of the setting.
TEST_F(CstaTraceTest, NothingWithoutDebugOutput) {
  Core().XeltCfg.dwTrace = 0;
  codec::CSTAMsg reject;
  ASSERT_TRUE(Decode(reject, Hex(kReject)));
  TraceCsta3Message(kTraceReceived, reject);
  const Octets maint = Hex("1A 04");
  EXPECT_EQ(HexDumpAsn1Stream(maint.data(), maint.size()), "");
  EXPECT_FALSE(HexDumpsWanted());
  EXPECT_TRUE(traces_.Lines().empty());
}

}  // namespace
}  // namespace korvane::provider
