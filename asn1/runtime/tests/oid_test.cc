// OBJECT IDENTIFIER: building from arcs, the named constants, decoding, text.
#include <gtest/gtest.h>

#include "test_util.h"

namespace korvane::asn1 {
namespace {

using testing::DecodeValue;
using testing::EncodeHex;
using testing::Hex;
using testing::Octets;
using testing::PrintText;
using testing::ToHex;

// Goes by the stored length, so an empty identifier gives an empty text.
std::string OidHex(const AsnOid& oid) { return ToHex(oid.Octets(), oid.Length()); }

TEST(OidFromArcs, BuildsTheContentOctets) {
  AsnOid oid;
  // The first two arcs share one octet, 1 * 40 + 3 = 43 = 2B; 218 = 1 * 128 + 90 takes two, 81 5A,
  // and -1 ends the list.
  OidFromArcs(oid, 1, 3, 12, 0, 218, -1);
  EXPECT_EQ(OidHex(oid), "2B 0C 00 81 5A");
  EXPECT_TRUE(oid == CstaApplicationContextOid);

  // Under root 2 the second arc may exceed 39: 2 * 40 + 999 = 1079 = 8 * 128 + 55 gives 88 37.
  OidFromArcs(oid, 2, 999, 4294967295LL, -1);
  EXPECT_EQ(OidHex(oid), "88 37 8F FF FF FF 7F");

  OidFromArcs(oid, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);  // stops after eleven
  EXPECT_EQ(OidHex(oid), "2A 03 04 05 06 07 08 09 0A 0B");

  // An end mark in first place leaves no arcs, and the octets of the earlier build are gone.
  OidFromArcs(oid, -1);
  EXPECT_EQ(oid.Length(), 0u);
}

TEST(AsnOid, TheNamedConstants) {
  EXPECT_EQ(OidHex(CstaApplicationContextOid), "2B 0C 00 81 5A");
  EXPECT_EQ(OidHex(PrivateDataManufacturerOid), "2B 0C 02 88 53 0F");
  EXPECT_EQ(PrintText(CstaApplicationContextOid),
            " = {iso(1) identified-organization(3) icd-ecma(12) standard(0) csta(218)}");
  EXPECT_EQ(PrintText(PrivateDataManufacturerOid),
            " = {iso(1) identified-organization(3) icd-ecma(12) standard(2) (1107) (15)}");
  EXPECT_EQ(PrintText(CstaApplicationContextOid, true),
            " = <OID>{iso(1) identified-organization(3) icd-ecma(12) standard(0) csta(218)}</OID>");
}

// With 219 in place of 218 the names of arcs 12 and 0 vanish too, so they depend on more than the
// arc itself. C0 announces a further octet that never comes, yet its low bits are printed as 64.
TEST(AsnOid, GenericText) {
  const struct {
    const char* content;
    const char* text;
  } cases[] = {
      {"2B 0C 00 81 5B", " = {iso(1) identified-organization(3) (12) (0) (219)}"},
      {"00", " = {itu-t(0) recommendation(0)}"},
      {"52 03", " = {joint-iso-itu-t(2) (2) (3)}"},
      {"88 37 05", " = {joint-iso-itu-t(2) (999) (5)}"},
      {"28 C0", " = {iso(1) standard(0) (64)}"},  // cut short at the end
      {"", " = {-- void --}"},
  };
  for (const auto& c : cases) {
    Octets content = Hex(c.content);
    AsnOid oid;
    oid.Assign(content.data(), content.size());
    EXPECT_EQ(PrintText(oid), c.text) << c.content;
  }
}

TEST(AsnOid, EncodesAndDecodes) {
  EXPECT_EQ(EncodeHex([](AsnBuf& buf) { CstaApplicationContextOid.BEnc(buf); }),
            "06 05 2B 0C 00 81 5A");
  AsnOid oid;
  AsnLen count = 0;
  EXPECT_EQ(DecodeValue(Hex("06 05 2B 0C 00 81 5A"), oid, &count), 0);
  EXPECT_EQ(count, 7u);
  EXPECT_TRUE(oid == CstaApplicationContextOid);
  // Six octets are announced and two are there; the indefinite form below ends in the same code.
  EXPECT_EQ(DecodeValue(Hex("06 06 2B 0C"), oid), kOidTruncated);
  EXPECT_EQ(DecodeValue(Hex("06 80 2B"), oid), kOidTruncated);
  EXPECT_EQ(DecodeValue(Hex("04 01 2B"), oid), kOidBadTag);
}

TEST(AsnOid, CopiesAreDeep) {
  AsnOid a{1, 3, 12};
  AsnOid b(a);
  EXPECT_TRUE(a == b);
  // If the copies shared their octets, this change would reach a as well and the next check would
  // fail.
  b.AssignFromArcs({1, 3, 13});
  EXPECT_FALSE(a == b);
  a = b;
  EXPECT_TRUE(a == b);
  a.Assign(a);
  EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace korvane::asn1
