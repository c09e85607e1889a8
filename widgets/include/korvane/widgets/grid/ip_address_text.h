// The text rules of the IP-address cell editor, apart from any window: the rebuild of the
// dotted text after each character typed, and its completion when the editor is left.
#pragma once

#include <QString>

namespace korvane::widgets {

struct IpAddressEditText {
  QString text;
  int caret;
};

// Rebuilds the text after a character went in; `caret` is where the caret stands after it.
// Octets 1 to 3 end at their '.'; one longer than 3 characters gets a '.' after its third
// (the caret then goes past the dot and the character that overflowed). An octet above 255
// becomes "255" (caret at its end). In the last octet a character beyond the third is
// dropped (the one just typed when it lies there, else the last), and everything after a
// fourth '.' goes.
IpAddressEditText RebuildIpAddressText(const QString& text, int caret);

// The text as an address: "0.0.0.0" for an empty text, otherwise each missing or empty
// octet is 0 ("10.1" gives "10.1.0.0").
QString CompleteIpAddressText(const QString& text);

// Only the characters an address may hold: digits and dots.
QString KeepAddressCharacters(const QString& text);

}  // namespace korvane::widgets
