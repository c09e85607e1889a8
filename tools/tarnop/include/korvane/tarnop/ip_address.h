// The tool's two forms of an IPv4 address: the number (first octet in the top byte; the
// list's item data and SelectedIP) and the dotted text. The configuration's own converters,
// so every program reads an address text alike.
#pragma once

#include "korvane/configdb/ip_address_text.h"

namespace korvane::tarnop {

using configdb::IpNumberToString;
using configdb::IpStringToNumber;

}  // namespace korvane::tarnop
