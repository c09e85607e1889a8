// A consumer of the installed package: encodes and decodes one INTEGER.
#include <korvane/codec.h>

#include <cstdio>

int main() {
  using namespace korvane::asn1;
  unsigned char block[16];
  AsnBuf out;
  out.InitForEncode(block, sizeof block);
  AsnInt(-129).BEnc(out);
  if (out.WriteError() || out.DataLength() != 4) return 1;

  AsnBuf in;
  in.InitForDecode(out.dataStart, out.DataLength());
  AsnFailureContext failure;
  AsnInt value;
  AsnLen count = 0;
  try {
    value.BDec(in, count, failure);
  } catch (const AsnDecodeException& e) {
    std::fprintf(stderr, "decode failed with %d\n", e.code());
    return 1;
  }
  if (value.Value() != -129 || count != 4) return 1;
  std::puts("package check passed");
  return 0;
}
