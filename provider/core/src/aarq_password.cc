/*
 * Walks an association request down to the sender's authentication data and, separately, rewrites
 * the printed text of such a message. The caller joins the two: AuthenticationPasswordLength gives
 * the octet count, and WithPasswordOfLength puts that many asterisks in the place of the printer's
 * placeholder.
 */
#include "aarq_password.h"

#include "korvane/codec.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;

constexpr std::string_view kPasswordLine = "authentication-password = ********";

// Each choice is checked before its member is followed; a gap at any level gives null.
const Sender_authentication* SenderAuthentication(const CSTAMsg& message) {
  if (!IsAssociationRequest(message)) return nullptr;
  const Authentication_value* value = message.aCSE->aarq->calling_authentication_value;
  if (value == nullptr || value->choiceId != Authentication_value::externalCid ||
      value->external == nullptr) {
    return nullptr;
  }
  const EncodingPassword* encoding = value->external->encoding;
  if (encoding == nullptr || encoding->choiceId != EncodingPassword::single_ASN1_typeCid ||
      encoding->single_ASN1_type == nullptr) {
    return nullptr;
  }
  return encoding->single_ASN1_type->sender_authentication;
}

// Only blanks between the start of the line and position.
bool AtLineStart(std::string_view text, std::size_t position) {
  const std::size_t newline = text.rfind('\n', position);
  const std::size_t from = newline == std::string_view::npos ? 0 : newline + 1;
  return text.substr(from, position - from).find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

bool IsAssociationRequest(const codec::CSTAMsg& message) {
  return message.choiceId == CSTAMsg::aCSECid && message.aCSE != nullptr &&
         message.aCSE->choiceId == ACSE_apdu::aarqCid && message.aCSE->aarq != nullptr;
}

std::optional<std::size_t> AuthenticationPasswordLength(const codec::CSTAMsg& message) {
  const Sender_authentication* sender = SenderAuthentication(message);
  if (sender == nullptr) return std::nullopt;
  return static_cast<std::size_t>(sender->authentication_password.Length());
}

std::string WithPasswordOfLength(std::string_view printed, std::size_t length) {
  // A match in the middle of a line is passed over; the first one at a line start is replaced and
  // ends the search.
  for (std::size_t at = printed.find(kPasswordLine); at != std::string_view::npos;
       at = printed.find(kPasswordLine, at + 1)) {
    if (!AtLineStart(printed, at)) continue;
    // With length 3 the line becomes "authentication-password = ***": the text before the first
    // asterisk is kept, the placeholder's eight are dropped, and the rest follows unchanged.
    const std::size_t placeholder = kPasswordLine.find('*');
    std::string text(printed.substr(0, at + placeholder));
    text.append(length, '*');
    text.append(printed.substr(at + kPasswordLine.size()));
    return text;
  }
  return std::string(printed);
}

}  // namespace korvane::provider
