// The password of an association request in its trace text: the print functions show every
// password as a fixed placeholder; the trace shows the authentication-password as asterisks
// of its own length instead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "korvane/codec/entry_points.h"

namespace korvane::provider {

bool IsAssociationRequest(const codec::CSTAMsg& message);

// The octet count of the sender's authentication-password of an association request, as far
// as it was decoded; nothing when the message holds none.
std::optional<std::size_t> AuthenticationPasswordLength(const codec::CSTAMsg& message);

// The printed text with the authentication-password's placeholder (at the start of a line,
// after the indentation) replaced by `length` asterisks.
std::string WithPasswordOfLength(std::string_view printed, std::size_t length);

}  // namespace korvane::provider
