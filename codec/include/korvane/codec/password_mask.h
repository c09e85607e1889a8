// Masking the passwords of an encoded association unit for traces.
//
// A hex dump of an AARQ or AARE must never show a login password. MaskAuthenticationPasswords
// walks the BER of one unit in place and overwrites with '*' (0x2A) the content octets of
// every password it carries: the authentication-password of Sender-authentication and the
// charstring, bitstring, octet-aligned and arbitrary forms of the authentication value. Tags
// and lengths stay, so the dump keeps its structure. Where the BER of an AARQ or AARE breaks
// (a unit cut short, a length past its end), a password may hide anywhere after the fault:
// the rest of the unit is masked whole. Other units are left as they are.
//
// Thread rules: none; works on the caller's octets only, allocates nothing.
#pragma once

#include <cstddef>

namespace korvane::codec {

// Masks in place; returns the number of octets overwritten.
std::size_t MaskAuthenticationPasswords(unsigned char* octets, std::size_t count);

}  // namespace korvane::codec
