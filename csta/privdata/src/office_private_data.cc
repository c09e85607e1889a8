#include "korvane/privdata/office_private_data.h"

#include <array>

#include "korvane/asn1/ber.h"

namespace korvane::privdata {
namespace {

void WalkElements(ElementList<OfficePrivateDataElement>& list,
                  std::span<const std::uint8_t> octets) {
  std::size_t p = 0;
  while (p < octets.size()) {
    const std::size_t left = octets.size() - p;
    const std::size_t taken = list.Append()->Unpack(octets.subspan(p));
    if (taken == 0) {
      list.RemoveAt(list.Count() - 1);
      return;
    }
    if (taken >= left) return;  // the element takes the rest
    p += taken;
  }
}

}  // namespace

void UnpackOfficePrivateData(OfficePrivateData& value, std::span<const std::uint8_t> octets) {
  if (octets.data() != value.Octets()) value.Assign(octets.data(), octets.size());
  value.aclFrame.reset();
  value.officePrivateDataElementList.reset();
  if (octets.size() >= 4 && octets[0] == ACL2::kFrameStart) {
    value.choiceId = OfficePrivateData::ACLCid;
    UnpackAclFrame(value.aclFrame.emplace(), octets);
    return;
  }
  value.choiceId = OfficePrivateData::PrivateDataListCid;
  WalkElements(value.officePrivateDataElementList.emplace(), octets);
}

PackedPrivateData PackOfficePrivateData(const OfficePrivateData& value,
                                        std::span<std::uint8_t, kPackBufferSize> work) {
  OctetWriter out(work);
  PackedPrivateData packed;
  if (value.choiceId == OfficePrivateData::ACLCid && value.aclFrame) {
    PackAclFrame(*value.aclFrame, out);
    if (out.Failed()) return {0, false};
    return {out.Position(), true};
  }
  if (value.choiceId == OfficePrivateData::PrivateDataListCid &&
      value.officePrivateDataElementList) {
    for (const OfficePrivateDataElement& element : *value.officePrivateDataElementList) {
      const std::size_t before = out.Position();
      element.Pack(out);
      if (out.Failed()) return {before, false};
    }
    packed.count = out.Position();
  }
  return packed;
}

void DecodeOfficePrivateData(OfficePrivateData& value, asn1::AsnBuf& buf, asn1::AsnTag tag,
                             asn1::AsnLen len, asn1::AsnLen& bytesDecoded,
                             asn1::AsnFailureContext& failure) {
  value.AsnOcts::BDecContent(buf, tag, len, bytesDecoded, failure);
  UnpackOfficePrivateData(value, value.RawOctets());
}

asn1::AsnLen EncodeOfficePrivateData(const OfficePrivateData& value, asn1::AsnBuf& buf) {
  if (value.choiceId == OfficePrivateData::RawOctetsCid) return value.AsnOcts::BEncContent(buf);
  std::array<std::uint8_t, kPackBufferSize> work{};
  const PackedPrivateData packed = PackOfficePrivateData(value, work);
  if (!packed.complete) buf.writeError = true;
  buf.PutSegRvs(work.data(), packed.count);
  return packed.count;
}

asn1::AsnLen OfficePrivateData::BEncContent(asn1::AsnBuf& buf) const {
  return EncodeOfficePrivateData(*this, buf);
}

void OfficePrivateData::BDecContent(asn1::AsnBuf& buf, asn1::AsnTag tag, asn1::AsnLen len,
                                    asn1::AsnLen& bytesDecoded, asn1::AsnFailureContext& failure) {
  DecodeOfficePrivateData(*this, buf, tag, len, bytesDecoded, failure);
}

asn1::AsnLen OfficePrivateData::BEnc(asn1::AsnBuf& buf) const {
  asn1::AsnLen len = BEncContent(buf);
  len += asn1::BEncDefLen(buf, len);
  buf.PutByteRvs(0x04);
  return len + 1;
}

void OfficePrivateData::BDec(asn1::AsnBuf& buf, asn1::AsnLen& bytesDecoded,
                             asn1::AsnFailureContext& failure) {
  const asn1::AsnTag tag = asn1::BDecTag(buf, bytesDecoded, failure);
  if (tag != kTag && tag != kConstructedTag) failure.Raise(asn1::kOctsBadTag);
  const asn1::AsnLen len = asn1::BDecLen(buf, bytesDecoded, failure);
  BDecContent(buf, tag, len, bytesDecoded, failure);
}

}  // namespace korvane::privdata
