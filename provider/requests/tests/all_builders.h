// Every request builder of the provider, called with plain arguments: what the table test
// and the link test send.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

struct BuilderCall {
  std::string name;
  std::int32_t operation;
  std::function<tapi::DWORD(tapi::DWORD dwSwitchID)> send;
  // True when the argument is of the operation's argument class.
  std::function<bool(const asn1::AsnType* argument)> isArgument;
  // False for units with raw vendor octets that are no element list: the codec reads them
  // as one and does not write them back as they came.
  bool reencodesAlike = true;
};

// The 16 call control builders, then the 26 of monitoring, devices and capabilities.
const std::vector<BuilderCall>& AllBuilders();

}  // namespace korvane::provider
