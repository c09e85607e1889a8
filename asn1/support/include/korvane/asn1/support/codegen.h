// The small routines that the generated type classes are written with: encoding a tagged
// content, reading the members of a SEQUENCE, the decode error texts and the print layout
// of SEQUENCE, CHOICE, named values and named bits. Generated code calls only these, the
// BER primitives and the methods of its member classes.
//
// Thread rules: no shared state; everything works on the buffer or stream it is given.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <typeinfo>

#include "korvane/asn1/runtime.h"

namespace korvane::asn1 {

// --- encoding -----------------------------------------------------------------------------

// Writes the length of a content of `content` octets already written, then the identifier;
// returns content + length octets + identifier octets.
inline AsnLen EncodeTagged(AsnBuf& buf, AsnLen content, AsnTag tag) {
  AsnLen lengthOctets = BEncDefLen(buf, content);
  return content + lengthOctets + BEncTag(buf, tag);
}

// A mandatory member or a CHOICE alternative that is not set: nothing is written and the
// encode is reported as failed through the buffer.
inline AsnLen MissingForEncode(AsnBuf& buf) {
  buf.writeError = true;
  return 0;
}

// --- copying ------------------------------------------------------------------------------

// Makes the owning pointer `to` a deep copy of `from`: allocated when missing, then assigned;
// deleted and null when `from` is null.
template <typename T>
void CopyMember(T*& to, const T* from) {
  if (!from) {
    delete to;
    to = nullptr;
    return;
  }
  if (!to) to = new T;
  *to = *from;
}

// A new deep copy of *from, or null.
template <typename T>
T* CloneMember(const T* from) {
  return from ? new T(*from) : nullptr;
}

// --- open types ---------------------------------------------------------------------------

// What the dispatch of an open type (ANY DEFINED BY) does with a value of one class: the
// generated operation tables hold one of these per class and column.
struct OpenTypeOps {
  AsnType* (*create)();                                 // a new, empty value
  bool (*holds)(const AsnType& value);                  // value is of the class
  AsnLen (*encode)(const AsnType& value, AsnBuf& buf);  // BEnc: identifier, length, content
  void (*decode)(AsnType& value, AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);
  void (*assign)(AsnType& to, const AsnType& from);  // deep copy; both hold the class
};

template <typename T>
struct OpenTypeOf {
  static AsnType* Create() { return new T; }
  static bool Holds(const AsnType& value) { return dynamic_cast<const T*>(&value) != nullptr; }
  static AsnLen Encode(const AsnType& value, AsnBuf& buf) {
    return static_cast<const T&>(value).BEnc(buf);
  }
  static void Decode(AsnType& value, AsnBuf& buf, AsnLen& bytesDecoded,
                     AsnFailureContext& failure) {
    static_cast<T&>(value).BDec(buf, bytesDecoded, failure);
  }
  static void Assign(AsnType& to, const AsnType& from) {
    static_cast<T&>(to) = static_cast<const T&>(from);
  }
  static constexpr OpenTypeOps kOps = {&Create, &Holds, &Encode, &Decode, &Assign};
};

// The value of an open type whose selector names no class: a plain AsnType, which holds
// nothing, codes nothing and prints "Unknown operation-value".
inline bool IsOpenTypePlaceholder(const AsnType& value) { return typeid(value) == typeid(AsnType); }

// --- decoding -----------------------------------------------------------------------------

// Writes text and a line end to the buffer's error stream, when it has one, and raises code.
[[noreturn]] void FailDecode(AsnBuf& buf, AsnFailureContext& failure, int code,
                             std::string_view text);
// "ERROR - SEQUENCE is missing non-optional elmt '<name>'."
[[noreturn]] void FailMissingMember(AsnBuf& buf, AsnFailureContext& failure, int code,
                                    std::string_view name);
// "<className>::BDec: ERROR - wrong tag"
[[noreturn]] void FailWrongTag(AsnBuf& buf, AsnFailureContext& failure, int code,
                               std::string_view className);
// "Unexpected Tag", the inner identifier of an explicit tag.
[[noreturn]] void FailUnexpectedTag(AsnBuf& buf, AsnFailureContext& failure, int code);
// "ERROR - unexpected tag in CHOICE"
[[noreturn]] void FailChoiceTag(AsnBuf& buf, AsnFailureContext& failure, int code);

// After a first end-of-contents octet read as tag 0: reads and counts the second one and
// warns (without failing) when it is not 0 or lies past the end.
void ReadEocSecondOctet(AsnBuf& buf, AsnLen& count);

inline bool TagIn(AsnTag tag, std::initializer_list<AsnTag> tags) {
  for (AsnTag t : tags) {
    if (t == tag) return true;
  }
  return false;
}

// The content of one SEQUENCE being decoded: the tag in hand and the octets read so far.
class SequenceReader {
 public:
  SequenceReader(AsnBuf& buf, AsnLen length, AsnFailureContext& failure)
      : buf_(buf), failure_(failure), length_(length) {}

  AsnTag tag = 0;    // the tag in hand
  AsnLen count = 0;  // octets of this content read so far

  // Reads the next tag; a mandatory member follows.
  void ReadTag() { tag = BDecTag(buf_, count, failure_); }
  // Reads the next tag where only OPTIONAL members remain; false at the end of the content
  // (a used-up definite length, or an end-of-contents marker, which is then consumed).
  bool ReadTagOrEnd();
  // Before an open-type member, which reads its own tag: true at the end of the content
  // (a used-up definite length, or a 0 octet next in the indefinite form).
  bool AtEndBeforeOpenType();
  AsnLen ReadLength() { return BDecLen(buf_, count, failure_); }
  // Adds the count to bytesDecoded and checks the end of the content: the end-of-contents
  // octets of the indefinite form, or the definite length ("Length discrepancy").
  void Finish(AsnLen& bytesDecoded, int lengthCode);

 private:
  AsnBuf& buf_;
  AsnFailureContext& failure_;
  AsnLen length_;
  bool eocRead_ = false;
};

// --- printing -----------------------------------------------------------------------------

// The layout of a SEQUENCE: "{ -- SEQUENCE -- ", one member per line, "}".
class SequencePrinter {
 public:
  explicit SequencePrinter(obgstream& os);
  // A present member: its name (none for an unnamed member) and its value.
  void Member(const char* name, const AsnType& value);
  // A member whose value is never shown: its name and the placeholder.
  void Secret(const char* name, const char* placeholder);
  void Close();

 private:
  void Separate();
  obgstream& os_;
  bool first_ = true;
};

// The chosen alternative of a CHOICE: "." unless at a line start, its name, its value.
// Nothing without a value; an unnamed alternative (name "") prints its value only.
void PrintAlternative(obgstream& os, const char* name, const AsnType* value);

// A chosen alternative whose value is never shown (a password): "." unless at a line
// start, its name and the placeholder.
void PrintSecretAlternative(obgstream& os, const char* name, const char* placeholder);

// After an INTEGER or ENUMERATED value: the constant marks and " (name)" for a named value.
void PrintValueName(obgstream& os, const char* name);

struct NamedBit {
  std::size_t bit;
  const char* name;
};
// After a BIT STRING value: the set bits by name, in the order of `bits`.
void PrintTrueBits(obgstream& os, const AsnBits& value, const NamedBit* bits, std::size_t count);

// The frame of a SEQUENCE OF.
void PrintListOpen(obgstream& os);
void PrintListClose(obgstream& os);

}  // namespace korvane::asn1

// The generated classes live here and see the runtime's names.
namespace CSTA3V6 {
using namespace korvane::asn1;
}  // namespace CSTA3V6
