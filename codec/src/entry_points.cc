#include "korvane/codec/entry_points.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "korvane/codec.h"

namespace korvane::codec {

using asn1::AsnBuf;
using asn1::AsnDecodeException;
using asn1::AsnFailureContext;
using asn1::AsnLen;
using asn1::obgstream;

std::size_t EncodeMessage(const CSTAMsg& message, unsigned char* out, std::size_t capacity) {
  unsigned char block[kEncodeBlockSize];
  AsnBuf buf;
  buf.InitForEncode(block, sizeof block);
  AsnLen length = message.BEnc(buf);
  if (buf.writeError || length != buf.DataLength() || length > capacity) return 0;
  std::memcpy(out, buf.dataStart, length);
  return static_cast<std::size_t>(length);
}

bool DecodeMessage(CSTAMsg& message, const unsigned char* data, std::size_t count,
                   std::ostream* errorText, std::size_t* octetsRead) {
  // The error text only when the caller asked for it: a stream costs more to set up than
  // decoding a small unit does.
  char text[kErrorTextSize];
  std::optional<obgstream> errors;
  if (errorText) errors.emplace(text, sizeof text, false, 0);
  AsnBuf buf;
  buf.InitForDecode(data, count);
  buf.errorStream = errors ? &*errors : nullptr;
  AsnFailureContext failure;
  AsnLen decoded = 0;
  bool ok = true;
  try {
    message.BDec(buf, decoded, failure);
    ok = !buf.readError;
  } catch (const AsnDecodeException&) {
    ok = false;
  } catch (const std::exception&) {
    ok = false;  // out of memory while building the message: a failed decode all the same
  }
  if (ok) return true;
  if (octetsRead) *octetsRead = static_cast<std::size_t>(buf.readLoc - buf.dataStart);
  if (errorText) *errorText << errors->Text();
  return false;
}

void PrintMessage(const asn1::AsnType& value, std::ostream& out, bool tagMode,
                  std::uint16_t indentStep) {
  char text[kPrintTextSize];
  obgstream os(text, sizeof text, tagMode, indentStep);
  value.Print(os);
  std::string_view printed = os.Text();
  out.write(printed.data(), static_cast<std::streamsize>(std::min(printed.size(), sizeof text)));
}

}  // namespace korvane::codec
