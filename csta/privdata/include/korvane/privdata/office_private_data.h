// OfficePrivateData, the vendor octets of `pnPrivateData` inside `comPrivateData`,
// and its content codec.
//
// On the wire an OCTET STRING; inside, either one ACL frame (first octet 1A, at
// least 4 octets) or a list of vendor elements. The base AsnOcts holds the raw
// octets; after decoding they are the octets as received and `choiceId` names the
// structured form. A value built for sending may instead stay at RawOctetsCid and
// carry only raw octets.
//
// Decoding never fails on the vendor structure: an unknown or damaged element ends
// the element walk and what came before it stays. The dispatcher passes units on
// by decoding and encoding them, so encoding gives back every octet it did not
// explain: while the structured form is still the one decoding read, the raw
// octets are written as received; once it was changed, the octets are rebuilt
// from it and, for an element list, the octets after the last element the walk
// took (an unknown or damaged element and what follows) are written after the
// rebuilt elements. To replace a decoded content, assign a fresh value.
//
// Rebuilding is limited to the 2,048 octets of the pack buffer (raw octets and the
// unread tail are written as they are); an element or frame that does not fit, or
// a value longer than its one-octet length can carry, is not written and the
// buffer's write error is set.
//
// Thread rules: a value belongs to its message; any number of threads may encode
// and decode distinct values at once (the pack buffer belongs to the call).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "korvane/asn1/asn_octs.h"
#include "korvane/asn1/buf.h"
#include "korvane/asn1/failure.h"
#include "korvane/privdata/acl_frame.h"
#include "korvane/privdata/element_list.h"
#include "korvane/privdata/office_private_data_element.h"

namespace korvane::privdata {

// Octets that the encoder can pack a frame or element list into.
inline constexpr std::size_t kPackBufferSize = 2048;

class OfficePrivateData : public asn1::AsnOcts {
 public:
  enum ChoiceIdValue : std::uint32_t { RawOctetsCid = 0, ACLCid = 1, PrivateDataListCid = 2 };

  std::uint32_t choiceId = RawOctetsCid;
  std::optional<ACL2> aclFrame;  // the frame of ACLCid
  std::optional<ElementList<OfficePrivateDataElement>> officePrivateDataElementList;

  OfficePrivateData() = default;
  OfficePrivateData(const OfficePrivateData&) = default;
  OfficePrivateData(OfficePrivateData&&) = default;
  OfficePrivateData& operator=(const OfficePrivateData&) = default;
  OfficePrivateData& operator=(OfficePrivateData&&) = default;
  ~OfficePrivateData() override = default;

  // The raw octets (as received, or as set by a builder).
  std::span<const std::uint8_t> RawOctets() const { return {Octets(), Length()}; }

  // Whether encoding writes the raw octets as they stand: a value at RawOctetsCid, or
  // a decoded value whose structured form is still the one decoding read.
  bool EncodesRawOctets() const;

  // The octets of a decoded element list after the last element the walk took;
  // empty for a frame and for a value not decoded.
  std::span<const std::uint8_t> UnreadTail() const;

  // The method set of a generated member (the common types hold `pnPrivateData` with
  // `--@ codec`): the content through EncodeOfficePrivateData and
  // DecodeOfficePrivateData; BEnc and BDec add the OCTET STRING identifier 0x04 (0x24
  // accepted) and the length, and BDec fails on another identifier as AsnOcts does (-56).
  // They hide the AsnOcts members, which code the raw octets only.
  asn1::AsnLen BEncContent(asn1::AsnBuf& buf) const;
  void BDecContent(asn1::AsnBuf& buf, asn1::AsnTag tag, asn1::AsnLen len,
                   asn1::AsnLen& bytesDecoded, asn1::AsnFailureContext& failure);
  asn1::AsnLen BEnc(asn1::AsnBuf& buf) const;
  void BDec(asn1::AsnBuf& buf, asn1::AsnLen& bytesDecoded, asn1::AsnFailureContext& failure);

  // The raw octets as an OCTET STRING value, then the frame's or the element
  // list's block.
  void Print(asn1::obgstream& os) const override;

 private:
  friend void UnpackOfficePrivateData(OfficePrivateData&, std::span<const std::uint8_t>);

  // The structured form as decoding read it, and the octets it did not explain.
  // No member initialisers: clang takes a nested class that has them as not
  // default-constructible inside its enclosing class (emplace() value-initialises).
  struct ReadForm {
    std::uint32_t choiceId;
    std::optional<ACL2> aclFrame;
    std::optional<ElementList<OfficePrivateDataElement>> elementList;
    privdata::Octets unreadTail;
  };
  std::optional<ReadForm> readForm_;
};

// Takes `octets` as the raw octets and reads their vendor structure: the frame
// when they are one, else the element list (never RawOctetsCid afterwards).
void UnpackOfficePrivateData(OfficePrivateData& value, std::span<const std::uint8_t> octets);

// The octets rebuilt from the structured form (the frame, or the elements), packed
// into `work` (which must be zero at the start); EncodeOfficePrivateData writes
// them, and after the elements the unread tail, unless the value EncodesRawOctets().
// `complete` is false when an element or the frame did not fit or held a value too
// long for its length octet; `count` then covers the elements packed before it.
struct PackedPrivateData {
  std::size_t count = 0;
  bool complete = true;
};
PackedPrivateData PackOfficePrivateData(const OfficePrivateData& value,
                                        std::span<std::uint8_t, kPackBufferSize> work);

// Content decoder of `pnPrivateData`: called with the identifier (0x04000000 or
// 0x24000000) and the length just read; decodes the content as AsnOcts does
// (raising its failures, -14 to -16) and then its vendor structure.
void DecodeOfficePrivateData(OfficePrivateData& value, asn1::AsnBuf& buf, asn1::AsnTag tag,
                             asn1::AsnLen len, asn1::AsnLen& bytesDecoded,
                             asn1::AsnFailureContext& failure);

// Content encoder of `pnPrivateData`: writes the content octets backwards and
// returns their count; the caller adds BEncDefLen and 0x04.
asn1::AsnLen EncodeOfficePrivateData(const OfficePrivateData& value, asn1::AsnBuf& buf);

// Prints the value (the Print of OfficePrivateData).
void PrintOfficePrivateData(const OfficePrivateData& value, asn1::obgstream& os);

}  // namespace korvane::privdata
