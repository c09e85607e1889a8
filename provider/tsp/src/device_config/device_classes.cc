/*
 * Turns TAPI device class names into an enumeration and neutral-line bits, and builds the list of
 * classes a line offers. A name is first narrowed to single bytes and then compared exactly, case
 * included, with one table. The list has its own literals, so a new class has to be added in both
 * places.
 */
#include "korvane/provider_tsp/device_classes.h"

#include <array>
#include <string_view>
#include <utility>

namespace korvane::provider {
namespace {

constexpr std::size_t kMaxClassBytes = 40;  // with the terminator

constexpr std::array<std::pair<std::string_view, DeviceClass>, 6> kClasses{{
    {"tapi/line", DeviceClass::kLine},
    {"tapi/phone", DeviceClass::kPhone},
    {"tapi/line/neutral/free", DeviceClass::kLineFree},
    {"tapi/phone/neutral/free", DeviceClass::kPhoneFree},
    {"tapi/line/neutral/assigned", DeviceClass::kLineAssigned},
    {"tapi/phone/neutral/assigned", DeviceClass::kPhoneAssigned},
}};

}  // namespace

// On failure text may hold the characters read so far, so it counts only when the result is true.
bool ConvertDeviceClass(tapi::LPCWSTR lpszDeviceClass, std::string* text) {
  text->clear();
  if (lpszDeviceClass == nullptr) return false;
  for (std::size_t n = 0;; ++n) {
    const char16_t c = lpszDeviceClass[n];
    if (c == u'\0') return true;
    // Up to 39 characters pass; a 40th ends the loop, which also bounds the reading of an
    // unterminated name.
    if (n + 1 >= kMaxClassBytes || c > 0xFF) return false;
    text->push_back(static_cast<char>(c));
  }
}

std::optional<DeviceClass> DeviceClassOf(tapi::LPCWSTR lpszDeviceClass) {
  std::string text;
  if (!ConvertDeviceClass(lpszDeviceClass, &text)) return std::nullopt;
  for (const auto& [name, deviceClass] : kClasses) {
    if (text == name) return deviceClass;
  }
  return std::nullopt;
}

bool IsPhoneClass(DeviceClass deviceClass) {
  return deviceClass == DeviceClass::kPhone || deviceClass == DeviceClass::kPhoneFree ||
         deviceClass == DeviceClass::kPhoneAssigned;
}

tapi::DWORD NeutralBitOf(DeviceClass deviceClass) {
  switch (deviceClass) {
    case DeviceClass::kLineFree:
    case DeviceClass::kPhoneFree:
      return 0x1;
    case DeviceClass::kLineAssigned:
    case DeviceClass::kPhoneAssigned:
      return 0x2;
    default:
      return 0;
  }
}

std::u16string DeviceClassList(tapi::DWORD neutralLineFlags) {
  using namespace std::string_literals;
  // The s suffix keeps the zeros inside the text; a plain literal would end at the first one.
  std::u16string list = u"tapi/line\0tapi/phone\0"s;
  // If both bits are set, only the free classes are added.
  if (neutralLineFlags & 0x1) {
    list += u"tapi/line/neutral/free\0tapi/phone/neutral/free\0"s;
  } else if (neutralLineFlags & 0x2) {
    list += u"tapi/line/neutral/assigned\0tapi/phone/neutral/assigned\0"s;
  }
  return list;  // the writer adds the list's own terminating zero
}

}  // namespace korvane::provider
