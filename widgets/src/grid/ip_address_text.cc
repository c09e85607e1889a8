/*
 * Tidies the text of an IPv4 address as it is typed and fills it out on request.
 * RebuildIpAddressText copies the text octet by octet, caps values at 255 and returns the new text
 * with the caret's place. The other two functions work on their own: one supplies missing octets,
 * one drops foreign characters.
 */
#include "korvane/widgets/grid/ip_address_text.h"

#include <QStringList>
#include <algorithm>

namespace korvane::widgets {

namespace {

constexpr int kOctetDigits = 3;

// Callers cut the octet to three digits first, so toInt cannot overflow; an empty octet gives 0.
bool AboveByte(const QString& octet) { return octet.toInt() > 255; }

}  // namespace

IpAddressEditText RebuildIpAddressText(const QString& typed, int caret) {
  QString text = typed;
  QString out;
  int from = 0;
  for (int octet = 0; octet < 3; ++octet) {
    const int start = static_cast<int>(out.size());
    int dot = static_cast<int>(text.indexOf('.', from));
    QString digits = dot < 0 ? text.mid(from) : text.mid(from, dot - from);
    if (digits.size() > kOctetDigits) {
      // The surplus moves into the next octet, with the caret after its first digit: "1234"
      // becomes "123.4" with the caret at 0 + 3 + 2 = 5.
      dot = from + kOctetDigits;
      text.insert(dot, '.');
      digits.truncate(kOctetDigits);
      caret = start + kOctetDigits + 2;
    }
    if (AboveByte(digits)) {
      digits = "255";
      caret = start + kOctetDigits;
    }
    out += digits;
    if (dot < 0) return {out, std::min(caret, static_cast<int>(out.size()))};
    out += '.';
    from = dot + 1;
  }
  const int start = static_cast<int>(out.size());
  const int dot = static_cast<int>(text.indexOf('.', from));
  QString digits = dot < 0 ? text.mid(from) : text.mid(from, dot - from);
  if (digits.size() > kOctetDigits) {
    // The caret stands after the character typed; where it lies in this octet, that one goes.
    const int typedAt = caret - 1 - from;
    if (typedAt >= 0 && typedAt < digits.size()) {
      digits.remove(typedAt, 1);
      caret = start + typedAt;
    }
    if (digits.size() > kOctetDigits) {
      digits.truncate(kOctetDigits);
      caret = start + kOctetDigits;
    }
  }
  if (AboveByte(digits)) {
    digits = "255";
    caret = start + kOctetDigits;
  }
  out += digits;
  return {out, std::clamp(caret, 0, static_cast<int>(out.size()))};
}

QString CompleteIpAddressText(const QString& text) {
  if (text.isEmpty()) return "0.0.0.0";
  QStringList octets = text.split('.');
  while (octets.size() < 4) octets.append(QString());
  for (QString& octet : octets) {
    if (octet.isEmpty()) octet = "0";
  }
  return octets.join('.');
}

QString KeepAddressCharacters(const QString& text) {
  QString kept;
  for (const QChar c : text) {
    // isDigit also accepts digits of other scripts; the range test leaves only 0 to 9.
    if (c.isDigit() && c.unicode() < 0x80) kept += c;
    if (c == '.') kept += c;
  }
  return kept;
}

}  // namespace korvane::widgets
