// CCstaCapiMessage: one CAPI 2.0 message of the ISDN S0 link, assembled in the link's
// 212-byte message buffer, and the reading of the messages that come back.
//
// Layout (little-endian): total length (2), application id (2), command (1), subcommand
// (1), message number (2), controller (1), PLCI (1), NCCI (2), then the parameters. A
// "struct" parameter is one length byte and that many bytes.
//
// The buffer bounds what fits: a frame of at most kMaxFrame bytes in an INFO_REQ, a
// called number of at most kMaxCalledNumber characters in a CONNECT_REQ; the builders
// refuse longer ones with E_ASN1_MESSAGE_TOO_LONG. The readers never look past the
// message's own length. Plain values: no thread rules.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "korvane/link/hresult.h"

namespace korvane::link {

// Bytes 8 to 11 of every message: where the call lives.
struct CapiAddress {
  std::uint8_t controller = 0;
  std::uint8_t plci = 0;
  std::uint16_t ncci = 0;
};

// What every message starts with.
struct CapiHeader {
  std::uint16_t length = 0;
  std::uint16_t applicationId = 0;
  std::uint8_t command = 0;
  std::uint8_t subcommand = 0;
  std::uint16_t number = 0;
  CapiAddress address;
};

class CCstaCapiMessage {
 public:
  static constexpr std::size_t kBufferSize = 212;
  static constexpr std::size_t kHeaderSize = 12;
  static constexpr long kMaxFrame = 191;
  static constexpr std::size_t kMaxCalledNumber = 178;

  CCstaCapiMessage(const CapiHeader& header);

  // The requests and responses the link puts; the header's length is filled in.
  static CCstaCapiMessage ListenReq(const CapiHeader& header);
  // E_ASN1_MESSAGE_TOO_LONG for a number over kMaxCalledNumber characters.
  static HRESULT ConnectReq(const CapiHeader& header, std::string_view calledNumber,
                            std::optional<CCstaCapiMessage>* message);
  // E_ASN1_MESSAGE_TOO_LONG for a frame over kMaxFrame bytes.
  static HRESULT InfoReq(const CapiHeader& header, std::span<const std::uint8_t> frame,
                         std::optional<CCstaCapiMessage>* message);
  static CCstaCapiMessage DisconnectReq(const CapiHeader& header);
  // CONNECT_ACTIVE_RESP, DISCONNECT_RESP, INFO_RESP: the header and a 16-bit 0.
  static CCstaCapiMessage Response(const CapiHeader& header);

  std::uint8_t* data() { return buffer_.data(); }
  const std::uint8_t* data() const { return buffer_.data(); }
  std::size_t size() const { return size_; }
  std::span<const std::uint8_t> bytes() const { return {buffer_.data(), size_}; }

 private:
  void AddByte(std::uint8_t value);
  void AddWord(std::uint16_t value);
  void AddDword(std::uint32_t value);
  void AddBytes(std::span<const std::uint8_t> bytes);
  void AddEmptyStruct() { AddByte(0); }
  void SealLength();

  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::size_t size_ = 0;
};

// The header of an incoming message, or nothing when its length is below a header's.
std::optional<CapiHeader> ReadCapiHeader(std::span<const std::uint8_t> message);

// The info number and the information element of an INFO_IND, or nothing when the
// element's struct runs past the message.
struct CapiInfoIndication {
  std::uint16_t infoNumber = 0;
  std::span<const std::uint8_t> element;  // the struct's contents
};
std::optional<CapiInfoIndication> ReadInfoIndication(std::span<const std::uint8_t> message);

// The user data of a user-user information element (after its protocol discriminator),
// or nothing when the element is too short to hold one.
std::optional<std::span<const std::uint8_t>> UserDataOf(std::span<const std::uint8_t> element);

}  // namespace korvane::link
