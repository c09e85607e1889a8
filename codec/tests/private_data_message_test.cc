// Vendor private data inside a whole unit: `pnPrivateData` of the common arguments is read
// and written by the vendor codec when a remote-operation unit goes through DecodeMessage
// and EncodeMessage, a unit passed on keeps the vendor octets the element walk did not take,
// and the codec's 2,048-octet pack buffer bounds what a rebuilt unit can carry.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/codec_testing/hex.h"
#include "korvane/privdata/office_private_data.h"
#include "korvane/testing/case_name.h"

namespace korvane::codec {
namespace {

using namespace CSTA3V6;  // NOLINT: the generated names are the vocabulary here
using korvane::privdata::OfficePrivateData;
using korvane::privdata::OfficePrivateDataElement;
using korvane::testing::Hex;
using korvane::testing::Octets;

// A clearConnection invoke (operation 5) whose extensions carry two vendor elements:
// EE 04 05 00 (call queue length 5) and D3 02 31 32 (device "12").
const char* const kInvoke =
    "A1 30 02 01 01 02 01 05 "
    "30 28 6B 0E 30 0C 80 02 00 1F A1 06 83 04 34 37 31 31 "
    "7E 16 A1 14 E1 12 06 06 2B 0C 02 88 53 0F 04 08 EE 04 05 00 D3 02 31 32";

// The vendor private data of a decoded invoke (clearConnection unless told).
template <class Argument = ClearConnectionArgument>
OfficePrivateData* VendorDataOf(CSTAMsg& message) {
  if (message.choiceId != CSTAMsg::rOSECid || !message.rOSE ||
      message.rOSE->choiceId != ROSEapdus::roiv_apduCid) {
    return nullptr;
  }
  auto* argument = dynamic_cast<Argument*>(message.rOSE->roiv_apdu->argument);
  if (!argument || !argument->extensions || !argument->extensions->privateData) return nullptr;
  CSTAPrivateData* first = (*argument->extensions->privateData)[0];
  if (!first || first->choiceId != CSTAPrivateData::private1Cid) return nullptr;
  if (first->private1->choiceId != PrivateDataChoice::comPrivateDataCid) return nullptr;
  return &first->private1->comPrivateData->pnPrivateData;
}

std::size_t Encode(const CSTAMsg& message, Octets& out) {
  out.assign(kEncodeBlockSize, 0);
  std::size_t n = EncodeMessage(message, out.data(), out.size());
  out.resize(n);
  return n;
}

TEST(PrivateDataInAUnit, DecodesAsVendorElementsAndEncodesBackUnchanged) {
  const Octets input = Hex(kInvoke);
  CSTAMsg message;
  std::ostringstream errors;
  ASSERT_TRUE(DecodeMessage(message, input.data(), input.size(), &errors)) << errors.str();
  OfficePrivateData* vendor = VendorDataOf(message);
  ASSERT_NE(vendor, nullptr);
  EXPECT_EQ(vendor->choiceId, OfficePrivateData::PrivateDataListCid);
  ASSERT_TRUE(vendor->officePrivateDataElementList);
  ASSERT_EQ(vendor->officePrivateDataElementList->Count(), 2);
  EXPECT_EQ((*vendor->officePrivateDataElementList)[0]->choiceId,
            OfficePrivateDataElement::PrivCallQLenCid);
  EXPECT_EQ((*vendor->officePrivateDataElementList)[1]->choiceId,
            OfficePrivateDataElement::PrivDeviceIDCid);

  Octets out;
  ASSERT_EQ(Encode(message, out), input.size());
  EXPECT_EQ(out, input);

  // A copy of the unit carries the structure, not only the octets.
  CSTAMsg copy(message);
  OfficePrivateData* copied = VendorDataOf(copy);
  ASSERT_NE(copied, nullptr);
  ASSERT_TRUE(copied->officePrivateDataElementList);
  EXPECT_EQ(copied->officePrivateDataElementList->Count(), 2);
  EXPECT_EQ(Encode(copy, out), input.size());
  EXPECT_EQ(out, input);
}

TEST(PrivateDataInAUnit, AnElementAddedToADecodedUnitIsWritten) {
  const Octets input = Hex(kInvoke);
  CSTAMsg message;
  ASSERT_TRUE(DecodeMessage(message, input.data(), input.size()));
  OfficePrivateData* vendor = VendorDataOf(message);
  ASSERT_NE(vendor, nullptr);
  vendor->officePrivateDataElementList->Append()->Set<OfficePrivateDataElement::PrivDeviceIDCid>(
      {'9'});
  Octets out;
  ASSERT_GT(Encode(message, out), 0u);
  const std::string expected =
      "A1 33 02 01 01 02 01 05 "
      "30 2B 6B 0E 30 0C 80 02 00 1F A1 06 83 04 34 37 31 31 "
      "7E 19 A1 17 E1 15 06 06 2B 0C 02 88 53 0F 04 0B EE 04 05 00 D3 02 31 32 D3 01 39";
  EXPECT_EQ(out, Hex(expected));
}

// Invokes whose vendor private data the element walk does not (wholly) explain, as a
// client sends them to the dispatcher, which decodes and encodes them for the node.
struct UnitCase {
  const char* name;
  const char* unit;
  OfficePrivateData* (*vendorDataOf)(CSTAMsg&);
  void (*edit)(OfficePrivateData&);  // null: passed on unchanged
  const char* encoded;               // null: the unit as it came
};

class PrivateDataPassedOn : public ::testing::TestWithParam<UnitCase> {};

TEST_P(PrivateDataPassedOn, KeepsTheOctetsTheWalkDidNotTake) {
  const UnitCase& c = GetParam();
  const Octets input = Hex(c.unit);
  CSTAMsg message;
  std::ostringstream errors;
  ASSERT_TRUE(DecodeMessage(message, input.data(), input.size(), &errors)) << errors.str();
  OfficePrivateData* vendor = c.vendorDataOf(message);
  ASSERT_NE(vendor, nullptr);
  EXPECT_EQ(vendor->choiceId, OfficePrivateData::PrivateDataListCid);
  if (c.edit != nullptr) c.edit(*vendor);
  Octets out;
  Encode(message, out);
  EXPECT_EQ(out, Hex(c.encoded != nullptr ? c.encoded : c.unit));
}

const UnitCase kUnits[] = {
    // singleStepTrans (50) of call 01 to "1" with the option item B5 01 01.
    {"single_step_transfer_option_item",
     "A1 25 02 01 01 02 01 32 30 1D 6B 03 80 01 01 30 03 80 01 31 "
     "7E 11 A1 0F E1 0D 06 06 2B 0C 02 88 53 0F 04 03 B5 01 01",
     VendorDataOf<SingleStepTransArgument>, nullptr, nullptr},
    // deflectCall (218) of call 01 to "1" with the same item.
    {"deflect_call_option_item",
     "A1 26 02 01 02 02 02 00 DA 30 1D 6B 03 80 01 01 30 03 80 01 31 "
     "7E 11 A1 0F E1 0D 06 06 2B 0C 02 88 53 0F 04 03 B5 01 01",
     VendorDataOf<DeflectCallArgument>, nullptr, nullptr},
    // A device element before the item, changed on the way: the item still follows it.
    {"element_changed_before_option_item",
     "A1 29 02 01 01 02 01 32 30 21 6B 03 80 01 01 30 03 80 01 31 "
     "7E 15 A1 13 E1 11 06 06 2B 0C 02 88 53 0F 04 07 D3 02 31 32 B5 01 01",
     VendorDataOf<SingleStepTransArgument>,
     [](OfficePrivateData& vendor) {
       (*vendor.officePrivateDataElementList)[0]->Set<OfficePrivateDataElement::PrivDeviceIDCid>(
           {'3', '4'});
     },
     "A1 29 02 01 01 02 01 32 30 21 6B 03 80 01 01 30 03 80 01 31 "
     "7E 15 A1 13 E1 11 06 06 2B 0C 02 88 53 0F 04 07 D3 02 33 34 B5 01 01"},
};

INSTANTIATE_TEST_SUITE_P(Units, PrivateDataPassedOn, ::testing::ValuesIn(kUnits),
                         korvane::testing::CaseNames());

// 255-octet device elements (257 octets each) and one shorter one, `octets` in all.
void FillToNeed(OfficePrivateData& vendor, std::size_t octets) {
  vendor.choiceId = OfficePrivateData::PrivateDataListCid;
  auto& list = vendor.officePrivateDataElementList.emplace();
  while (octets > 257) {
    list.Append()->Set<OfficePrivateDataElement::PrivDeviceIDCid>(
        korvane::privdata::Octets(255, 'x'));
    octets -= 257;
  }
  list.Append()->Set<OfficePrivateDataElement::PrivDeviceIDCid>(
      korvane::privdata::Octets(octets - 2, 'y'));
}

TEST(PrivateDataInAUnit, ElementsBeyondThePackBufferMakeTheUnitFailToEncode) {
  for (const auto& [needed, fits] :
       {std::pair{std::size_t{2048}, true}, {std::size_t{2049}, false}}) {
    const Octets input = Hex(kInvoke);
    CSTAMsg message;
    ASSERT_TRUE(DecodeMessage(message, input.data(), input.size()));
    OfficePrivateData* vendor = VendorDataOf(message);
    ASSERT_NE(vendor, nullptr);
    FillToNeed(*vendor, needed);
    Octets out(kEncodeBlockSize, 0xEE);
    const std::size_t written = EncodeMessage(message, out.data(), out.size());
    if (!fits) {
      EXPECT_EQ(written, 0u) << needed;
      EXPECT_EQ(out, Octets(kEncodeBlockSize, 0xEE)) << "output touched";
      continue;
    }
    // 2,048 octets of private data under a three-octet length, in the wrappers above.
    ASSERT_GT(written, needed) << needed;
    CSTAMsg back;
    ASSERT_TRUE(DecodeMessage(back, out.data(), written));
    OfficePrivateData* read = VendorDataOf(back);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Length(), needed);
    EXPECT_EQ(read->officePrivateDataElementList->Count(), 8);
  }
}

}  // namespace
}  // namespace korvane::codec
