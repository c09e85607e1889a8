// The SFR number format: a text of 2 to 64 characters starting with 'N', whose parts are the
// tokens between the separators "N<!&/%>": the DN part is the first token, the EXT part the
// first after the first '/', the NM part the first after the first '>'.
// Example: "N<4711>12/305" has DN "4711", NM "12" and EXT "305".
//
// Thread rules: none; every call works on its own stack buffers.
#pragma once

#include "korvane/provider_requests/text_destination.h"

namespace korvane::provider {

inline constexpr std::size_t kMaxSfrLength = 64;

// Present, 2 to 64 characters, first character 'N'.
bool C3_is_SFR_format(const char* text);
// SFR format, and the character after 'N' (after "N<" when the text starts so) is none of
// "!%&/>".
bool C3_has_SFR_format_DN(const char* text);
// SFR format with a '/' anywhere.
bool C3_has_SFR_format_EXT(const char* text);
// SFR format, a single '<' right after the 'N', and exactly one '>'.
bool C3_has_SFR_format_NM(const char* text);

// Copy the part into destination and return destination.chars. Without the part (its test
// fails or its token is empty), or when the token would not fit, destination stays
// untouched. The destination may be the source itself.
char* C3_strcpy_SFR_format_DN(TextDestination destination, const char* source);
char* C3_strcpy_SFR_format_EXT(TextDestination destination, const char* source);
char* C3_strcpy_SFR_format_NM(TextDestination destination, const char* source);

}  // namespace korvane::provider
