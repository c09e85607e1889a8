// A consumer of the installed package: encodes a remote-operation result through the codec
// entry points, decodes it back and prints it, and calls the shared platform library.
#include <korvane/codec.h>
#include <korvane/platform/guid.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

int main() {
  using namespace korvane::codec;
  CSTAMsg message;
  message.choiceId = CSTAMsg::rOSECid;
  message.rOSE = new CSTA3V6::ROSEapdus;
  message.rOSE->choiceId = CSTA3V6::ROSEapdus::rors_apduCid;
  message.rOSE->rors_apdu = new CSTA3V6::RORSapdu;
  message.rOSE->rors_apdu->invokeID = 5;

  unsigned char octets[256];
  std::size_t n = EncodeMessage(message, octets, sizeof octets);
  const unsigned char expected[] = {0xA2, 0x03, 0x02, 0x01, 0x05};
  if (n != sizeof expected || std::memcmp(octets, expected, n) != 0) return 1;

  CSTAMsg decoded;
  if (!DecodeMessage(decoded, octets, n)) return 1;
  std::ostringstream text;
  PrintMessage(decoded, text);
  if (text.str().rfind("rOSE.rors-apdu", 0) != 0) return 1;
  const char* const clsid = "{24ECA933-8151-11D3-A392-00104B4DFB35}";
  auto guid = korvane::platform::GuidFromString(clsid);
  if (!guid || korvane::platform::GuidToString(*guid) != clsid) return 1;
  char version[24], date[24], time[24];
  GetAsnVersion(version, date, time);
  std::printf("package check passed (codec %s)\n", version);
  return 0;
}
