// The script verbs that reach the provider's other TSPI functions: transfer, conference,
// redirect, pickup, forwarding, digits, the status queries, device-specific requests, the
// phone's functions, the devices' capabilities, ids, icons, configuration and extension
// versions, the call settings and the provider's own functions. Each verb prints what it
// started (REQUEST request=N ...) or what the provider reported (CALLSTATUS ...,
// PHONESTATUS ...).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korvane/tapi/host/tapi_host.h"

namespace korvane::tapi::host {

struct VerbContext {
  TapiHost& host;
  std::function<void(const std::string&)> print;
};

struct Verb {
  const char* name;
  const char* usage;  // the arguments, for help
  std::size_t arguments;
  // "" on success, else the error's name.
  std::string (*run)(VerbContext& context, const std::vector<std::string>& words);
  const char* functions;  // the TSPI functions it calls, without "TSPI_", space-separated
};

// A number argument of a script: decimal, 0x hex or 0 octal, 32 bits at most; nothing else.
std::optional<DWORD> NumberArgument(const std::string& text);

// The verbs, in the order help lists them.
const std::vector<Verb>& TspiVerbs();

}  // namespace korvane::tapi::host
