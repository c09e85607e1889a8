// The codec: a remote-operation result encoded through the entry points, decoded back and
// printed, and the codec's version.
#include <korvane/codec.h>

#include <cstring>
#include <regex>
#include <sstream>

#include "checks.h"

namespace package_check {

bool CheckCodec() {
  using namespace korvane::codec;
  CSTAMsg message;
  message.choiceId = CSTAMsg::rOSECid;
  message.rOSE = new CSTA3V6::ROSEapdus;
  message.rOSE->choiceId = CSTA3V6::ROSEapdus::rors_apduCid;
  message.rOSE->rors_apdu = new CSTA3V6::RORSapdu;
  // Only the invoke id is filled in, so the encoding is just an outer element holding one integer:
  // 03 counts the three octets 02 01 05, and the last of them is this 5.
  message.rOSE->rors_apdu->invokeID = 5;

  unsigned char octets[256];
  const std::size_t n = EncodeMessage(message, octets, sizeof octets);
  const unsigned char expected[] = {0xA2, 0x03, 0x02, 0x01, 0x05};
  // The length is compared first, so memcmp runs only when n is 5 and never reads past the end of
  // expected.
  bool ok = Expect(n == sizeof expected && std::memcmp(octets, expected, n) == 0,
                   "the codec encodes a result as A2 03 02 01 05");

  CSTAMsg decoded;
  // Combining with &= still evaluates the right-hand side after an earlier failure, so one run
  // reports every check that does not hold.
  ok &= Expect(DecodeMessage(decoded, octets, n), "the codec decodes what it encoded");
  std::ostringstream text;
  PrintMessage(decoded, text);
  ok &= Expect(text.str().rfind("rOSE.rors-apdu", 0) == 0, "the codec prints the result");

  char version[24], date[24], time[24];
  GetAsnVersion(version, date, time);
  ok &= Expect(std::strcmp(version, "1, 2, 9, 12") == 0, "GetAsnVersion gives 1, 2, 9, 12");
  // The day pattern allows one space and no leading zero, so the two spaces __DATE__ puts before a
  // one-digit day would not match.
  ok &= Expect(std::regex_match(date, std::regex("[A-Z][a-z]{2} [1-9][0-9]? [0-9]{4}")) &&
                   std::regex_match(time, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")),
               "GetAsnVersion gives a build date and time");
  return ok;
}

}  // namespace package_check
