/*
 * Keeps the phone events reported through the callback as short texts, in order of arrival, for
 * tests to compare.
 */
#include "phone_fixture.h"

#include <cstdio>

namespace korvane::provider {

std::vector<std::string>& PhoneEvents() {
  static std::vector<std::string> events;
  return events;
}

void RecordPhone(tapi::HTAPIPHONE, tapi::DWORD message, tapi::DWORD_PTR p1, tapi::DWORD_PTR,
                 tapi::DWORD_PTR) {
  char text[40];
  // The parameter is printed in hexadecimal: 0x40000 becomes "STATE 40000".
  std::snprintf(text, sizeof text, "%s %lX", message == tapi::PHONE_STATE ? "STATE" : "OTHER",
                static_cast<unsigned long>(p1));
  PhoneEvents().emplace_back(text);
}

}  // namespace korvane::provider
