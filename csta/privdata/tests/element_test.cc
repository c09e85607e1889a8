// Reading and writing single vendor elements.
#include <gtest/gtest.h>

#include "korvane/privdata/office_private_data_element.h"
#include "korvane/testing/case_name.h"
#include "privdata_test_util.h"

namespace korvane::privdata {
namespace {

using testing::Hex;
using E = OfficePrivateDataElement;

struct RoundTrip {
  const char* name;
  // May go on past the element: of DC 01 31 00 D3 the first 4 octets are taken, up to and
  // including the zero.
  const char* input;   // the octets left at the element
  std::size_t taken;   // what Unpack reports (0: not taken)
  std::uint32_t cid;   // the kind read
  // Compared as text, so it is spelled in hex pairs with single blanks; a quoted character in the
  // input, such as 'a, comes back as 61.
  const char* packed;  // what Pack writes back
};

class ElementRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ElementRoundTrip, UnpacksAndPacksBack) {
  const RoundTrip& c = GetParam();
  E element;
  const Octets input = Hex(c.input);
  ASSERT_EQ(element.Unpack(input), c.taken);
  // Rows that are not taken end here, so nothing compares their cid and packed columns.
  if (c.taken == 0) return;
  EXPECT_EQ(element.choiceId, c.cid);
  const auto packed = testing::Pack([&](OctetWriter& out) { return element.Pack(out); });
  EXPECT_FALSE(packed.failed);
  EXPECT_EQ(packed.hex, c.packed);
  EXPECT_EQ(packed.count, Hex(c.packed).size());
}

// Lengths are rebuilt, not copied: the CDR element E4 09 with one four-octet group is written with
// 04. Agent and new-master elements gain a trailing zero if they came without one. Zeros in place
// of B1 06, B2 06 and B3 06 in the tracer status come back as those octets. E6 and ED also take
// the octets that follow their own fields. EC reports 8 octets taken even when the last six of the
// input are all it has, so a caller that adds the result to its position can pass the end.
const RoundTrip kRoundTrips[] = {
    {"hcsd", "09 01 02", 3, E::PrivHCSDCid, "09 01 02"},
    {"hcsd_short", "09 01", 0, 0, ""},
    {"partner_connection", "EF 06 C3 02 41 42 D3 00", 8, E::PrivPartnerConnectionCid,
     "EF 06 C3 02 41 42 D3 00"},
    {"partner_connection_empty", "EF 00 00 00", 2, E::PrivPartnerConnectionCid, "EF 00"},
    {"partner_connection_callid_past_end", "EF 06 C3 05 41 42", 0, 0, ""},
    {"agent_gets_trailing_zero", "00 02 31 32", 4, E::PrivAgentIDCid, "00 02 31 32 00"},
    {"new_master_gets_trailing_zero", "DC 01 31", 3, E::PrivNewMasterDeviceIDCid, "DC 01 31 00"},
    {"agent_takes_its_trailing_zero", "00 02 31 32 00", 5, E::PrivAgentIDCid, "00 02 31 32 00"},
    {"new_master_takes_its_trailing_zero", "DC 01 31 00 D3", 4, E::PrivNewMasterDeviceIDCid,
     "DC 01 31 00"},
    {"device", "D3 02 31 32", 4, E::PrivDeviceIDCid, "D3 02 31 32"},
    {"partner_device", "DD 01 39", 3, E::PrivPartnerDeviceIDCid, "DD 01 39"},
    {"device_past_end", "D3 05 31 32", 0, 0, ""},
    {"call_queue_length", "EE 04 05 00", 4, E::PrivCallQLenCid, "EE 04 05 00"},
    {"tds", "E0 03 6D 01 07", 5, E::PrivTDSCid, "E0 03 6D 01 07"},
    {"sd_connection", "E9 06 12 34 01 00", 6, E::PrivSDConnectionIDCid, "E9 06 12 34 01 00"},
    {"sd_connection_short", "E9 06 12 34 01", 0, 0, ""},
    {"tracer_action", "AF 04 F0 A3", 4, E::PrivTracerActionCid, "AF 04 F0 A3"},
    {"tracer_action_octet2_not_tested", "AF 04 00 A3", 4, E::PrivTracerActionCid, "AF 04 F0 A3"},
    {"tracer_status", "B0 06 00 01 00 02 00 00 00 03 00 04 00 00 00 01 00 00 00 00 00 00 00 07", 24,
     E::PrivTracerStatusInfoCid,
     "B0 06 00 01 00 02 B1 06 00 03 00 04 B2 06 00 01 00 00 B3 06 00 00 00 07"},
    {"cdr_ring_duration", "E4 04 C6 02 03 2A", 6, E::PrivCdrExtensionsCid, "E4 04 C6 02 03 2A"},
    {"cdr_wrong_length", "E4 09 C6 02 03 2A", 6, E::PrivCdrExtensionsCid, "E4 04 C6 02 03 2A"},
    {"cdr_all", "E4 0C C6 02 01 02 C7 02 'a 'b C8 02 'c 'd", 14, E::PrivCdrExtensionsCid,
     "E4 0C C6 02 01 02 C7 02 61 62 C8 02 63 64"},
    {"call_linkage", "E7 0A C4 03 01 02 03 C5 03 04 05 06", 12, E::PrivCallLinkageCid,
     "E7 0A C4 03 01 02 03 C5 03 04 05 06"},
    {"call_linkage_zero_length", "E7 00 C4 00 00", 0, 0, ""},
    {"call_linkage_tid_past_end", "E7 0A C4 03 01 02 03 C5", 0, 0, ""},
    {"trunk_interface", "E6 06 01 04 31 32 33 34", 8, E::PrivTrunkInterfaceCid,
     "E6 06 01 04 31 32 33 34"},
    {"trunk_interface_keeps_the_rest", "E6 06 01 01 31 AA BB", 7, E::PrivTrunkInterfaceCid,
     "E6 06 01 01 31 AA BB"},
    {"involved_group", "E5 02 41 42", 4, E::PrivInvolvedGroupCid, "E5 02 41 42"},
    {"park_position", "05 01 07", 3, E::PrivParkPositionCid, "05 01 07"},
    {"button_result_two_ids", "ED 02 05 06 D3 01 31", 7, E::PrivButtonInformationResultCid,
     "ED 02 05 06 D3 01 31"},
    {"button_result_zero_count", "ED 00", 0, 0, ""},
    {"button_press_true", "EB 02 01 FF", 4, E::PrivButtonPressEventInfoCid, "EB 02 01 FF"},
    {"button_press_false", "EB 02 02 FF", 4, E::PrivButtonPressEventInfoCid, "EB 02 00 FF"},
    {"button_information_last_six", "EC 03 01 02 03 00", 8, E::PrivButtonInformationCid,
     "EC 03 01 02 03 00"},
    {"button_information_five", "EC 03 01 02 03", 0, 0, ""},
    {"button_information_full", "EC 03 01 02 03 00 00 00", 8, E::PrivButtonInformationCid,
     "EC 03 01 02 03 00 00 00"},
    {"device_indication", "E8 01 81", 3, E::PrivDeviceIndicationCid, "E8 01 81"},
    {"extended_request", "C9 01 01", 3, E::PrivExtendedRequestCid, "C9 01 01"},
    {"routing_options", "E1 02 01 05", 4, E::PrivRoutingOptionsCid, "E1 02 01 05"},
    {"unknown_code", "77 01", 0, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Elements, ElementRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         korvane::testing::CaseNames());

TEST(ElementUnpack, ReadsTheValuesOfTheLayout) {
  // One element serves for the whole test: a new Unpack replaces the kind and value before it, so
  // Get is called again after each.
  E e;
  ASSERT_EQ(e.Unpack(Hex("E9 06 12 34 01 00")), 6u);
  EXPECT_EQ(e.Get<E::PrivSDConnectionIDCid>()->CallID, Hex("12 34"));
  EXPECT_EQ(e.Get<E::PrivSDConnectionIDCid>()->Route, PrivSDConnectionID::outgoing);

  ASSERT_EQ(
      e.Unpack(Hex("B0 06 00 01 00 02 B1 06 00 03 00 04 B2 06 00 01 00 00 B3 06 00 00 00 07")),
      24u);
  // These numbers are read high octet first: 00 01 is 1 and 00 01 00 00 is 65536. The queue length
  // in EE 04 05 00 goes the other way, low octet first, and is 5.
  EXPECT_EQ(*e.Get<E::PrivTracerStatusInfoCid>(), (PrivTracerStatusInfo{1, 2, 3, 4, 65536, 7}));

  ASSERT_EQ(e.Unpack(Hex("E8 01 81")), 3u);
  const auto* flags = e.Get<E::PrivDeviceIndicationCid>();
  EXPECT_TRUE(flags->GetBit(0));
  EXPECT_TRUE(flags->GetBit(7));
  EXPECT_FALSE(flags->GetBit(1));

  // The count 02 covers two ids. The 99 after them is still among the 5 octets taken, but must not
  // turn up in id2.
  ASSERT_EQ(e.Unpack(Hex("ED 02 05 06 99")), 5u);
  EXPECT_EQ(e.Get<E::PrivButtonInformationResultCid>()->id1, Hex("05"));
  EXPECT_EQ(e.Get<E::PrivButtonInformationResultCid>()->id2, Hex("06"));

  ASSERT_EQ(e.Unpack(Hex("E7 0A C4 03 01 02 03 C5 03 04 05 06")), 12u);
  EXPECT_EQ(e.Get<E::PrivCallLinkageCid>()->aclGid.value, Hex("01 02 03"));
  EXPECT_EQ(e.Get<E::PrivCallLinkageCid>()->aclTid.value, Hex("04 05 06"));
  EXPECT_EQ(e.Get<E::PrivPartnerConnectionCid>(), nullptr);  // another kind
}

// Elements that a builder makes, and the faults of the writers.
struct BuiltCase {
  const char* name;
  // Gets a default-constructed element and may leave it without a value; the rows that do so, or
  // set choiceId alone, expect nothing to be written.
  std::function<void(E&)> build;
  const char* packed;  // nullptr: the writer reports a value too long
};

class BuiltElement : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltElement, Packs) {
  const BuiltCase& c = GetParam();
  E element;
  c.build(element);
  const auto packed = testing::Pack([&](OctetWriter& out) { return element.Pack(out); });
  if (c.packed == nullptr) {
    EXPECT_TRUE(packed.failed);
    return;
  }
  EXPECT_FALSE(packed.failed);
  EXPECT_EQ(packed.hex, c.packed);
  EXPECT_EQ(packed.count, Hex(c.packed).size());  // the count is what was written
}

const BuiltCase kBuilt[] = {
    {"extended_button_info_request",
     [](E& e) {
       // Set returns a reference to the stored value, so the bit is set in the element itself and
       // appears as the final 01.
       e.Set<E::PrivExtendedRequestCid>({}).SetBit(ExtendedRequest::ExtendedButtonInfoFlag);
     },
     "C9 01 01"},
    {"button_information_as_unpack_reads_it",
     [](E& e) {
       // The function field is three octets wide; with nothing given for the rest, three zeros
       // fill the element up to 8 octets. The next row shows a shorter function padded with zeros
       // in the same way.
       e.Set<E::PrivButtonInformationCid>({Hex("01 02 03"), {}});
     },
     "EC 03 01 02 03 00 00 00"},
    {"button_information_short_function_padded",
     [](E& e) {
       e.Set<E::PrivButtonInformationCid>({Hex("01"), {}});
     },
     "EC 03 01 00 00 00 00 00"},
    {"button_information_function_too_long",
     [](E& e) {
       // Four octets do not fit the three-octet field: the writer reports this and does not cut
       // the value.
       e.Set<E::PrivButtonInformationCid>({Hex("01 02 03 04"), {}});
     },
     nullptr},
    {"button_result_one_id",
     [](E& e) {
       e.Set<E::PrivButtonInformationResultCid>({1, Hex("07"), {}, {}});
     },
     "ED 01 07"},
    {"button_result_two_ids",
     [](E& e) {
       e.Set<E::PrivButtonInformationResultCid>({2, Hex("07"), Hex("08"), {}});
     },
     "ED 02 07 08"},
    {"trunk_interface_counts_what_it_writes",
     [](E& e) {
       // With the string alone set, its count goes out as 03, taken from its size, and the two
       // octets between code and count as 00.
       e.Set<E::PrivTrunkInterfaceCid>({{}, {}, {}, Hex("31 32 33"), {}});
     },
     "E6 00 00 03 31 32 33"},
    {"park_position_counts_what_it_writes",
     [](E& e) {
       e.Set<E::PrivParkPositionCid>({{}, {}, Hex("09"), {}});
     },
     "05 00 09"},
    {"octet_string_without_value_writes_nothing", [](E& e) { e.choiceId = E::PrivDeviceIDCid; },
     ""},
    {"agent_without_value_writes_nothing", [](E&) {}, ""},
    {"kind_16_writes_nothing", [](E& e) { e.choiceId = 16; }, ""},
    {"device_id_of_256_is_too_long", [](E& e) { e.Set<E::PrivDeviceIDCid>(Octets(256, 0x31)); },
     nullptr},
    {"partner_connection_over_255_is_too_long",
     [](E& e) {
       // Either string fits by itself, but with their two-octet headers they need 202 + 102 = 304
       // octets, more than the single length octet of EF can state.
       e.Set<E::PrivPartnerConnectionCid>({Octets(200, 1), Octets(100, 2)});
     },
     nullptr},
    {"cdr_msn_of_256_is_too_long",
     [](E& e) { e.Set<E::PrivCdrExtensionsCid>({}).MSN = Octets(256, 1); }, nullptr},
    {"call_linkage_gid_of_256_is_too_long",
     [](E& e) { e.Set<E::PrivCallLinkageCid>({}).aclGid.value = Octets(256, 1); }, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Elements, BuiltElement, ::testing::ValuesIn(kBuilt),
                         korvane::testing::CaseNames());

TEST(ElementPack, OctetStringOf255Fits) {
  E e;
  e.Set<E::PrivDeviceIDCid>(Octets(255, 0x31));
  const auto packed = testing::Pack([&](OctetWriter& out) { return e.Pack(out); });
  EXPECT_FALSE(packed.failed);
  // The value's 255 octets plus the code and the length octet give 257; 255 is the largest length
  // that one octet can state.
  EXPECT_EQ(packed.count, 257u);
}

TEST(ElementPack, ReceivedButtonElementsAreWrittenBackUnchanged) {
  // These hold octets beyond the named fields: 55 66 at the end of EC, 77 88 after the two ids,
  // and a third id under a count of 3. Reading and writing must not lose them.
  for (const char* hex : {"EC 03 01 02 03 00 55 66", "ED 02 05 06 77 88", "ED 03 01 02 03"}) {
    E e;
    ASSERT_NE(e.Unpack(Hex(hex)), 0u) << hex;
    const auto packed = testing::Pack([&](OctetWriter& out) { return e.Pack(out); });
    EXPECT_EQ(packed.hex, hex);
  }
}

TEST(ElementCopy, IsDeep) {
  E source;
  source.Set<E::PrivPartnerConnectionCid>({Hex("41"), Hex("42")});
  E copy = source;
  // Appends in place to the source's octets, after the copy was made; a copy that shared them
  // would now read 41 43.
  source.Get<E::PrivPartnerConnectionCid>()->callID->push_back(0x43);
  EXPECT_EQ(*copy.Get<E::PrivPartnerConnectionCid>()->callID, Hex("41"));
}

}  // namespace
}  // namespace korvane::privdata
