/*
 * Decodes private data into either an ACL frame or a list of elements, and encodes it again.
 * Decoding keeps the raw octets and a copy of the decoded form in readForm_. Encoding compares the
 * present form with that copy: if they are equal the raw octets go out as received, otherwise the
 * content is rebuilt from the members. BER output is written backwards, so content comes before
 * length and tag.
 */
#include "korvane/privdata/office_private_data.h"

#include <array>

#include "korvane/asn1/ber.h"

namespace korvane::privdata {
namespace {

// Walks the elements and returns the octets they take (at most octets.size()).
std::size_t WalkElements(ElementList<OfficePrivateDataElement>& list,
                         std::span<const std::uint8_t> octets) {
  std::size_t p = 0;
  while (p < octets.size()) {
    const std::size_t left = octets.size() - p;
    // The element is read in place in the list, so a refused one has to be removed again.
    const std::size_t taken = list.Append()->Unpack(octets.subspan(p));
    if (taken == 0) {
      list.RemoveAt(list.Count() - 1);
      return p;
    }
    // The step may be larger than what is left: an 0xEC element given 6 octets reports 8. Capping
    // it keeps p and the returned count inside the input.
    if (taken >= left) return octets.size();  // the element takes the rest
    p += taken;
  }
  return p;
}

}  // namespace

void UnpackOfficePrivateData(OfficePrivateData& value, std::span<const std::uint8_t> octets) {
  // Decoding passes the value's own octets, which must not be assigned onto themselves.
  if (octets.data() != value.Octets()) value.Assign(octets.data(), octets.size());
  value.aclFrame.reset();
  value.officePrivateDataElementList.reset();
  auto& read = value.readForm_.emplace();
  if (octets.size() >= 4 && octets[0] == ACL2::kFrameStart) {
    value.choiceId = OfficePrivateData::ACLCid;
    UnpackAclFrame(value.aclFrame.emplace(), octets);
    // A copy, not a reference: later changes to value.aclFrame must show up as a difference in
    // EncodesRawOctets.
    read.aclFrame = value.aclFrame;
  } else {
    value.choiceId = OfficePrivateData::PrivateDataListCid;
    const std::size_t taken = WalkElements(value.officePrivateDataElementList.emplace(), octets);
    read.elementList = value.officePrivateDataElementList;
    // Octets from the first refused element on are kept, so that a rebuilt list can still carry
    // them.
    read.unreadTail.assign(octets.begin() + static_cast<std::ptrdiff_t>(taken), octets.end());
  }
  read.choiceId = value.choiceId;
}

bool OfficePrivateData::EncodesRawOctets() const {
  if (choiceId == RawOctetsCid) return true;
  // Without an earlier decode, or after a switch to the other alternative, there is nothing valid
  // to compare with and the content is rebuilt.
  if (!readForm_ || readForm_->choiceId != choiceId) return false;
  return choiceId == ACLCid ? readForm_->aclFrame == aclFrame
                            : readForm_->elementList == officePrivateDataElementList;
}

std::span<const std::uint8_t> OfficePrivateData::UnreadTail() const {
  if (!readForm_) return {};
  return readForm_->unreadTail;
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
      // Reports the position before the failed element, so the count covers whole elements only.
      if (out.Failed()) return {before, false};
    }
    packed.count = out.Position();
  }
  return packed;
}

void DecodeOfficePrivateData(OfficePrivateData& value, asn1::AsnBuf& buf, asn1::AsnTag tag,
                             asn1::AsnLen len, asn1::AsnLen& bytesDecoded,
                             asn1::AsnFailureContext& failure) {
  // The qualified call is needed: the class's own BDecContent leads back to this function and
  // would recurse without end.
  value.AsnOcts::BDecContent(buf, tag, len, bytesDecoded, failure);
  UnpackOfficePrivateData(value, value.RawOctets());
}

asn1::AsnLen EncodeOfficePrivateData(const OfficePrivateData& value, asn1::AsnBuf& buf) {
  if (value.EncodesRawOctets()) return value.AsnOcts::BEncContent(buf);
  std::array<std::uint8_t, kPackBufferSize> work{};
  const PackedPrivateData packed = PackOfficePrivateData(value, work);
  if (!packed.complete) buf.writeError = true;
  // Written backwards: the unread tail goes after the rebuilt elements.
  std::span<const std::uint8_t> tail;
  // The tail belongs to a decoded list, so it is not added when the value now holds an ACL frame.
  if (value.choiceId == OfficePrivateData::PrivateDataListCid &&
      value.officePrivateDataElementList) {
    tail = value.UnreadTail();
  }
  buf.PutSegRvs(tail.data(), tail.size());
  buf.PutSegRvs(work.data(), packed.count);
  return packed.count + tail.size();
}

asn1::AsnLen OfficePrivateData::BEncContent(asn1::AsnBuf& buf) const {
  return EncodeOfficePrivateData(*this, buf);
}

void OfficePrivateData::BDecContent(asn1::AsnBuf& buf, asn1::AsnTag tag, asn1::AsnLen len,
                                    asn1::AsnLen& bytesDecoded, asn1::AsnFailureContext& failure) {
  DecodeOfficePrivateData(*this, buf, tag, len, bytesDecoded, failure);
}

// Returns content, length and tag octets together: 5 content octets need 1 length octet and 1 tag
// octet, so 7.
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
