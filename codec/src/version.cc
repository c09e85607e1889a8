// The codec version and the date and time of this file's compilation, which the build
// recompiles with the codec.
#include <cstring>

#include "korvane/codec.h"

namespace korvane::codec {
namespace {

constexpr char kVersion[] = "1, 2, 9, 12";

// __DATE__ pads a one-digit day with a blank ("Aug  7 2013"); the version text has one.
void CopyDate(char* date) {
  const char* d = __DATE__;
  std::size_t n = 0;
  for (std::size_t i = 0; d[i] != '\0'; ++i) {
    if (i == 4 && d[i] == ' ') continue;
    date[n++] = d[i];
  }
  date[n] = '\0';
}

}  // namespace

void GetAsnVersion(char* version, char* date, char* time) {
  std::memcpy(version, kVersion, sizeof kVersion);
  CopyDate(date);
  std::memcpy(time, __TIME__, sizeof __TIME__);
}

}  // namespace korvane::codec
