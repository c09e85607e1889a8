/*
 * Parses the login response as a run of tag, length and value elements. Each value is
 * bounds-checked before the switch; texts then go through TextOf and dates through DateOf. A
 * repeated tag overwrites the earlier value, and elements before a faulty one stay in the response
 * when false is returned.
 */
#include "korvane/link_framing/phase2_login_response.h"

#include <algorithm>

namespace korvane::link::phase2 {

namespace {

enum : std::uint8_t {
  kTagItemNumber = 0,
  kTagResult = 2,
  kTagStamp = 3,
  kTagIgnored1 = 12,
  kTagIgnored2 = 13,
  kTagCreated = 14,
  kTagLastUsed = 15,
};

platform::DATE DateOf(const std::uint8_t* value) {
  platform::SystemTime time;
  time.wYear = value[0];  // the PBX's year byte, unchanged
  time.wMonth = value[1];
  time.wDay = value[2];
  time.wHour = value[3];
  time.wMinute = value[4];
  time.wSecond = value[5];
  platform::DATE date = 0.0;
  // Values that form no date become 0.0 and do not fail the parse.
  return platform::SystemTimeToVariantTime(time, &date) ? date : 0.0;
}

std::string TextOf(const std::uint8_t* value, long length, std::size_t limit) {
  std::size_t size = std::min(static_cast<std::size_t>(length), limit);
  std::string text(reinterpret_cast<const char*>(value), size);
  // The texts are zero-terminated: anything after an embedded zero is not part of them.
  text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
  return text;
}

}  // namespace

bool ParseLoginResponse(const std::uint8_t* body, long size, LoginResponse* response) {
  *response = LoginResponse{};
  long at = 0;
  while (at < size) {
    std::uint8_t tag = body[at++];
    if (at >= size) return false;
    long length = body[at++];
    // at >= size also refuses a zero-length element at the very end: 0C 00 fails.
    if (at >= size || length > size - at) return false;
    const std::uint8_t* value = body + at;
    switch (tag) {
      case kTagItemNumber:
        response->itemNumber = TextOf(value, length, kMaxItemNumber);
        break;
      case kTagResult:
        if (length > 0) response->refused = value[0];
        break;
      case kTagStamp:
        response->stamp = TextOf(value, length, kMaxStamp);
        break;
      case kTagIgnored1:
      case kTagIgnored2:
        break;
      case kTagCreated:
      case kTagLastUsed:
        // DateOf reads exactly six bytes, so the length is settled first.
        if (length != 6) return false;
        (tag == kTagCreated ? response->created : response->lastUsed) = DateOf(value);
        break;
      default:
        return false;
    }
    at += length;
  }
  return at == size;
}

}  // namespace korvane::link::phase2
