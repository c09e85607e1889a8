/*
 * Turns a recorded HostEvent into one line of text, and tells which family of flags a printed
 * parameter belongs to. Both jobs look the message up in the same table, so a key that FormatEvent
 * prints for a message is the key ParamFamily resolves for it. Nothing here keeps state; the table
 * is constant and a message without a row falls back to generic names.
 */
#include "korvane/tapi/host/host_event.h"

#include <array>
#include <cstdio>

#include "korvane/tapi/host/names.h"

namespace korvane::tapi::host {
namespace {

// Names of dwParam1..3 per message (null leaves the parameter out), and the family of
// flags each one holds.
struct ParamNames {
  DWORD message;
  std::array<const char*, 3> names;
  std::array<FlagFamily, 3> families{};
};

// A row that omits its families leaves them value-initialised, so kNone must be the zero
// enumerator for those parameters to print as hex.
constexpr ParamNames kParamNames[] = {
    {LINE_ADDRESSSTATE,
     {"address", "state", nullptr},
     {FlagFamily::kNone, FlagFamily::kAddressState}},
    {LINE_CALLINFO, {"info", nullptr, nullptr}, {FlagFamily::kCallInfo}},
    {LINE_CALLSTATE, {"state", "mode", nullptr}, {FlagFamily::kCallState}},
    {LINE_CLOSE, {nullptr, nullptr, nullptr}},
    {LINE_GENERATE, {"term", "id", "tick"}},
    {LINE_GATHERDIGITS, {"term", nullptr, "tick"}},
    {LINE_LINEDEVSTATE, {"state", "p2", "p3"}, {FlagFamily::kLineDevState}},
    {LINE_MONITORDIGITS, {"digit", "mode", "tick"}},
    {LINE_MONITORMEDIA, {"media", nullptr, "tick"}},
    {LINE_MONITORTONE, {"tone", nullptr, "tick"}},
    {LINE_CREATE, {"temp", nullptr, nullptr}},
    {LINE_REMOVE, {nullptr, nullptr, nullptr}},
    {LINE_NEWCALL, {nullptr, nullptr, nullptr}},  // the call's number says which call
    {PHONE_BUTTON, {"button", "mode", "state"}},
    {PHONE_CLOSE, {nullptr, nullptr, nullptr}},
    {PHONE_STATE, {"state", "value", nullptr}, {FlagFamily::kPhoneState}},
    {PHONE_CREATE, {"temp", nullptr, nullptr}},
    {PHONE_REMOVE, {nullptr, nullptr, nullptr}},
};

constexpr ParamNames kGenericNames = {0, {"p1", "p2", "p3"}};

std::string Hex(DWORD_PTR value) {
  char text[24];
  // The longest 64-bit value needs 2 + 16 characters and the terminator, 19 in all, so the 24-byte
  // buffer never truncates.
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

const ParamNames& NamesOf(DWORD message) {
  for (const ParamNames& entry : kParamNames) {
    if (entry.message == message) return entry;
  }
  return kGenericNames;
}

bool IsProviderMessage(const std::string& name) {
  return name.rfind("LINE_", 0) == 0 || name.rfind("PHONE_", 0) == 0;
}

}  // namespace

std::string FormatEvent(const HostEvent& event) {
  std::string line = event.name;
  // A fault carries nothing but its text, so it skips the device, parameter and result fields.
  if (event.name == "FAULT") return line + " " + event.text;
  if (event.line) line += " line=" + std::to_string(*event.line);
  if (event.phone) line += " phone=" + std::to_string(*event.phone);
  if (event.call) line += " call=" + std::to_string(*event.call);
  if (event.name == "ASYNC_COMPLETION") line += " request=" + std::to_string(event.request);
  // Parameters are printed only when the prefix fits and the message number maps back to the same
  // name. ASYNC_COMPLETION fails the prefix test, so its message field is never read as a provider
  // message.
  const bool providerEvent =
      IsProviderMessage(event.name) && MessageName(event.message) == event.name;
  if (providerEvent) {
    const ParamNames& names = NamesOf(event.message);
    const DWORD_PTR params[] = {event.param1, event.param2, event.param3};
    for (std::size_t i = 0; i < names.names.size(); ++i) {
      if (names.names[i] == nullptr) continue;
      // Flag parameters are cut to 32 bits before naming; the others print at full pointer width.
      line += std::string(" ") + names.names[i] + "=" +
              (names.families[i] == FlagFamily::kNone
                   ? Hex(params[i])
                   : FlagNames(names.families[i], static_cast<DWORD>(params[i])));
    }
  }
  if (event.hasResult) line += " result=" + ResultName(event.result);
  if (!event.text.empty()) line += " " + event.text;
  return line;
}

FlagFamily ParamFamily(const HostEvent& event, std::string_view key) {
  if (!IsProviderMessage(event.name)) return FlagFamily::kNone;
  const ParamNames& names = NamesOf(event.message);
  for (std::size_t i = 0; i < names.names.size(); ++i) {
    if (names.names[i] != nullptr && key == names.names[i]) return names.families[i];
  }
  return FlagFamily::kNone;
}

}  // namespace korvane::tapi::host
