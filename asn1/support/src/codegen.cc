/*
 * Reports decode failures, steps through the content of a SEQUENCE and lays out values as indented
 * text. A reader asks for tags until the content ends and then calls Finish, which relies on
 * eocRead_ to know whether the end marker is already consumed. The printing routines share the
 * stream's indentation and line state, so each opening must be matched by its close.
 */
#include "korvane/asn1/support/codegen.h"

#include "korvane/asn1/warnings.h"

namespace korvane::asn1 {

void FailDecode(AsnBuf& buf, AsnFailureContext& failure, int code, std::string_view text) {
  // The text must go out first, since Raise does not return.
  if (buf.errorStream) *buf.errorStream << text << EndLine;
  failure.Raise(code);
}

void FailMissingMember(AsnBuf& buf, AsnFailureContext& failure, int code, std::string_view name) {
  if (buf.errorStream) {
    *buf.errorStream << "ERROR - SEQUENCE is missing non-optional elmt '" << name << "'."
                     << EndLine;
  }
  failure.Raise(code);
}

void FailWrongTag(AsnBuf& buf, AsnFailureContext& failure, int code, std::string_view className) {
  if (buf.errorStream) *buf.errorStream << className << "::BDec: ERROR - wrong tag" << EndLine;
  failure.Raise(code);
}

void FailUnexpectedTag(AsnBuf& buf, AsnFailureContext& failure, int code) {
  FailDecode(buf, failure, code, "Unexpected Tag");
}

void FailChoiceTag(AsnBuf& buf, AsnFailureContext& failure, int code) {
  FailDecode(buf, failure, code, "ERROR - unexpected tag in CHOICE");
}

// The first octet was already counted as a tag, so a whole marker adds two to count.
void ReadEocSecondOctet(AsnBuf& buf, AsnLen& count) {
  unsigned char second = buf.GetByte();
  if (second != 0 || buf.readError) AsnWarning("Warning - second octet of EOC not zero");
  ++count;
}

bool SequenceReader::ReadTagOrEnd() {
  // Checked before reading, or the tag of whatever follows this SEQUENCE would be consumed.
  if (length_ != IndefiniteLength && count >= length_) return false;
  tag = BDecTag(buf_, count, failure_);
  if (length_ == IndefiniteLength && tag == 0) {
    ReadEocSecondOctet(buf_, count);
    eocRead_ = true;
    return false;
  }
  return true;
}

bool SequenceReader::AtEndBeforeOpenType() {
  if (length_ != IndefiniteLength) return count >= length_;
  // Only peeks, because the open type reads its own tag; an end marker stays in the buffer with
  // eocRead_ false, and Finish consumes it.
  return buf_.OctetsLeft() == 0 || buf_.PeekByte() == 0;
}

void SequenceReader::Finish(AsnLen& bytesDecoded, int lengthCode) {
  // Added before the checks, so the total includes this content even when they fail; BDecEoc then
  // counts the marker straight into bytesDecoded.
  bytesDecoded += count;
  if (length_ == IndefiniteLength) {
    if (!eocRead_) BDecEoc(buf_, bytesDecoded, failure_);
  } else if (count != length_) {
    FailDecode(buf_, failure_, lengthCode, "ERROR - Length discrepancy on sequence.");
  }
}

SequencePrinter::SequencePrinter(obgstream& os) : os_(os) {
  // A nested SEQUENCE follows its member name on the line, so it moves to a fresh one.
  if (!os_.lineStart) os_ << EndLine << Indent;
  os_ << "{ " << os_.SequenceComment() << EndLine << IncIndent;
}

// The comma is written ahead of each member but the first, so Close never has one to take back.
void SequencePrinter::Separate() {
  if (!first_) os_ << "," << EndLine;
  first_ = false;
  os_ << Indent;
}

void SequencePrinter::Member(const char* name, const AsnType& value) {
  Separate();
  if (*name) os_ << name;
  os_ << value;
}

void SequencePrinter::Secret(const char* name, const char* placeholder) {
  Separate();
  os_ << name << placeholder;
}

void SequencePrinter::Close() { os_ << DecIndent << EndLine << Indent << "}"; }

void PrintAlternative(obgstream& os, const char* name, const AsnType* value) {
  if (!value) return;
  if (*name) {
    // Mid-line, the dot joins the name to what is already printed, as in a.b for nested choices.
    if (!os.lineStart) os << ".";
    os << name;
  }
  os << *value;
}

void PrintSecretAlternative(obgstream& os, const char* name, const char* placeholder) {
  if (*name) {
    if (!os.lineStart) os << ".";
    os << name;
  }
  os << placeholder;
}

void PrintValueName(obgstream& os, const char* name) {
  os << os.CnstOpen();
  if (name) os << " (" << name << ")";
  os << os.CnstClose();
}

void PrintTrueBits(obgstream& os, const AsnBits& value, const NamedBit* bits, std::size_t count) {
  if (value.IsEmpty()) return;
  os << EndLine << Indent << "{ " << os.TrueBitsComment() << EndLine << IncIndent;
  // The index cannot tell the first printed bit, since clear bits are skipped: with only the third
  // set, no comma may precede it.
  bool first = true;
  for (std::size_t i = 0; i < count; ++i) {
    if (!value.GetBit(bits[i].bit)) continue;
    if (!first) os << "," << EndLine;
    first = false;
    os << Indent << os.TbitOpen() << bits[i].name << os.TbitClose();
  }
  os << DecIndent << EndLine << Indent << "}";
}

// No line end after the heading, because AsnList::Print starts a new line before each element.
void PrintListOpen(obgstream& os) {
  if (!os.lineStart) os << EndLine << Indent;
  os << "{ " << os.RemOpen() << "-- SEQUENCE OF --" << os.RemClose() << IncIndent;
}

void PrintListClose(obgstream& os) { os << DecIndent << EndLine << Indent << "}"; }

}  // namespace korvane::asn1
