// What the host saw: every callback of the provider (line and phone events,
// request completions) and the host's own follow-ups and faults, in the order
// they were recorded, each with the thread it came on.
//
// One parseable line per event: the name, then key=value pairs, e.g.
//   LINE_CALLSTATE line=2 call=5 state=CONNECTED mode=0x10
//   LINE_CALLINFO line=2 call=5 info=CALLERID|CALLEDID
//   LINE_NEWCALL line=2 call=6
//   ASYNC_COMPLETION request=7 result=LINEERR_OPERATIONFAILED
//   FAULT LINECALLINFO CallerID at 400 size 8 lies beyond dwUsedSize 324
// Plain values; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "korvane/tapi/host/flag_names.h"
#include "korvane/tapi/tspi.h"

namespace korvane::tapi::host {

using CallId = std::uint32_t;  // the host's number of a call, from 1

struct HostEvent {
  std::uint64_t sequence = 0;  // from 1, in the order of recording
  std::string name;            // LINE_..., PHONE_..., ASYNC_COMPLETION, LINE_CREATED, FAULT, ...
  DWORD message = 0;           // the TAPI message of a line or phone event
  std::optional<DWORD> line;   // line device id
  std::optional<DWORD> phone;  // phone device id
  std::optional<CallId> call;
  DWORD_PTR param1 = 0;
  DWORD_PTR param2 = 0;
  DWORD_PTR param3 = 0;
  DRV_REQUESTID request = 0;  // ASYNC_COMPLETION
  LONG result = 0;            // ASYNC_COMPLETION and the follow-ups
  bool hasResult = false;
  std::string text;  // FAULT: what was wrong
  std::thread::id thread;
};

std::string FormatEvent(const HostEvent& event);
// The family of flags the event's parameter `key` ("state", "info") holds, for matching
// names against numbers.
FlagFamily ParamFamily(const HostEvent& event, std::string_view key);

}  // namespace korvane::tapi::host
