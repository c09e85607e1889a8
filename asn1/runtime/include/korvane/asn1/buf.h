// The octet buffer of every BER encode and decode, the tag word and the length.
//
// AsnBuf is a view over a memory block owned by the caller; it never allocates,
// grows or frees the block. Encoders write backwards: content first, then its
// length, then its tag, moving `dataStart` down, so no length is ever patched.
// Decoders read forwards from `readLoc`. A write that finds no room sets
// `writeError` and drops the octets; a read past `dataEnd` yields 0 and sets
// `readError`. Neither flag is ever cleared by a write or a read.
//
// Thread rules: an AsnBuf carries all state of one call; use one per thread.
// The block must stay alive while the buffer is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "korvane/asn1/fragments.h"

namespace korvane::asn1 {

class obgstream;

// A whole BER identifier: the first octet in bits 31..24, up to three
// subsequent octets of the high-tag-number form below it, as on the wire.
using AsnTag = std::uint32_t;

// An octet count.
using AsnLen = std::uint64_t;

// What BDecLen returns for the indefinite form.
inline constexpr AsnLen IndefiniteLength = 0xFFFFFFFFu;

// The constructed flag of a tag word.
inline constexpr AsnTag kConstructedTagBit = 0x20000000u;

struct AsnBuf {
  unsigned char* dataStart = nullptr;
  unsigned char* dataEnd = nullptr;
  unsigned char* blkStart = nullptr;
  unsigned char* blkEnd = nullptr;
  unsigned char* readLoc = nullptr;
  bool writeError = false;
  bool readError = false;
  obgstream* errorStream = nullptr;      // decode only; may be null (then no error text)
  ConstructedStringFragments fragments;  // decode only

  AsnBuf() = default;
  AsnBuf(const AsnBuf&) = delete;
  AsnBuf& operator=(const AsnBuf&) = delete;

  // Empty buffer for writing backwards into [block, block + size).
  void InitForEncode(unsigned char* block, std::size_t size) {
    blkStart = block;
    blkEnd = dataStart = dataEnd = readLoc = block + size;
    writeError = false;
    readError = true;  // not for reading
  }

  // Buffer for reading [data, data + len). The data is never written.
  void InitForDecode(const unsigned char* data, std::size_t len) {
    auto* start = const_cast<unsigned char*>(data);
    blkStart = dataStart = readLoc = start;
    blkEnd = dataEnd = start + len;
    readError = false;
    writeError = true;  // not for writing
    fragments.Clear();
  }

  void PutByteRvs(unsigned char octet) {
    if (dataStart > blkStart) {
      *--dataStart = octet;
    } else {
      writeError = true;
    }
  }

  void PutSegRvs(const void* octets, std::size_t n) {
    if (static_cast<std::size_t>(dataStart - blkStart) >= n) {
      dataStart -= n;
      if (n != 0) std::memcpy(dataStart, octets, n);
    } else {
      writeError = true;
    }
  }

  unsigned char GetByte() {
    if (readLoc < dataEnd) return *readLoc++;
    readError = true;
    return 0;
  }

  unsigned char PeekByte() {
    if (readLoc < dataEnd) return *readLoc;
    readError = true;
    return 0;
  }

  // Copies min(n, octets left) octets to dest; sets readError when fewer than n were left.
  std::size_t CopyOut(void* dest, std::size_t n) {
    std::size_t left = OctetsLeft();
    if (n > left) {
      n = left;
      readError = true;
    }
    if (n != 0) std::memcpy(dest, readLoc, n);
    readLoc += n;
    return n;
  }

  // Returns readLoc and advances by n, first lowering n to the octets left.
  // Sets no flag: the caller sees a shortfall in n.
  const unsigned char* GetSeg(AsnLen& n) {
    const unsigned char* seg = readLoc;
    AsnLen left = OctetsLeft();
    if (n > left) n = left;
    readLoc += n;
    return seg;
  }

  bool ReadError() const { return readError; }
  bool WriteError() const { return writeError; }

  // Octets between readLoc and dataEnd.
  std::size_t OctetsLeft() const { return static_cast<std::size_t>(dataEnd - readLoc); }
  // Octets written so far (encode) or held (decode).
  std::size_t DataLength() const { return static_cast<std::size_t>(dataEnd - dataStart); }
};

}  // namespace korvane::asn1
