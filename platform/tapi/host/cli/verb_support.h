// What the verbs of tspi_verbs.cc and device_verbs.cc share: reading their arguments,
// starting a request and printing what it started, and the provider-filled structures.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korvane/tapi/host/names.h"
#include "tspi_verbs.h"

namespace korvane::tapi::host {

using Words = std::vector<std::string>;

std::string Hex(DWORD value);
// The script's text as the provider's UTF-16.
std::u16string Wide(std::string_view text);
// "" for 0, else the result's name.
inline std::string Failed(LONG result) { return result == 0 ? "" : ResultName(result); }

// REQUEST request=N [call=N]<extra> for a started request, else the error's name.
std::string Started(VerbContext& c, const Request& r, const std::string& extra = "");

// The numbers of words[1..count]; false when one is not a number.
bool Numbers(const Words& words, std::size_t count, std::vector<DWORD>* out);

// Hex digits ("0A1B", two per byte); nothing when they are not.
std::optional<std::vector<unsigned char>> HexBytes(const std::string& text);

// A provider-filled structure of type T, through the checked reader's buffer: its fixed
// part in *out, the whole buffer in *bytes when asked for.
template <typename T>
std::string Query(VerbContext& c, const std::function<LONG(T*)>& fill, T* out,
                  Bytes* bytes = nullptr) {
  Bytes buffer;
  const LONG result = c.host.QueryVarStruct(
      sizeof(T), [&](void* b) { return fill(static_cast<T*>(b)); }, &buffer);
  if (result != 0) return Failed(result);
  std::memcpy(out, buffer.data(), sizeof(T));
  if (bytes != nullptr) *bytes = std::move(buffer);
  return "";
}

// The verbs of the device queries and settings, the call settings and the provider's own
// functions (device_verbs.cc).
const std::vector<Verb>& DeviceVerbs();

}  // namespace korvane::tapi::host
