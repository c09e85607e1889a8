/*
 * Builds outgoing CAPI messages byte by byte and reads incoming ones with bounds checks. A builder
 * writes the header with a zero length, appends the parameters in wire order and seals the length
 * last, when the size is known. The two builders with variable data check its size before touching
 * the output, so a refusal leaves the caller's optional as it was. For incoming messages,
 * ReadCapiHeader checks the length and splits the header, ReadInfoIndication cuts out the element
 * and UserDataOf strips its first byte; the spans returned point into the caller's buffer.
 */
#include "capi_message.h"

#include "korvane/link/asn1_errors.h"

namespace korvane::link {

namespace {

constexpr std::uint8_t kPacketModeCip = 7;
constexpr std::uint8_t kTypeOfNumber = 0x81;
// Bearer capability of a D-channel packet-mode call.
constexpr std::array<std::uint8_t, 5> kBearerCapability = {0x04, 0x88, 0xC0, 0xC2, 0xE2};
// B channel information: 16-bit value 1, the D channel.
constexpr std::array<std::uint8_t, 3> kDChannel = {0x02, 0x01, 0x00};
constexpr std::uint8_t kUserProtocol = 0x00;  // protocol discriminator: user-specific

// Does no bounds check: callers make sure that at + 1 lies inside the span. Bytes 0x34 0x12 give
// 0x1234.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

// Ignores header.length and leaves size_ at 12, where the parameters start.
CCstaCapiMessage::CCstaCapiMessage(const CapiHeader& header) {
  AddWord(0);  // sealed once the parameters are in
  AddWord(header.applicationId);
  AddByte(header.command);
  AddByte(header.subcommand);
  AddWord(header.number);
  AddByte(header.address.controller);
  AddByte(header.address.plci);
  AddWord(header.address.ncci);
}

// at() throws std::out_of_range past 212 bytes; the size checks in the builders keep messages
// within that.
void CCstaCapiMessage::AddByte(std::uint8_t value) { buffer_.at(size_++) = value; }

void CCstaCapiMessage::AddWord(std::uint16_t value) {
  AddByte(static_cast<std::uint8_t>(value));
  AddByte(static_cast<std::uint8_t>(value >> 8));
}

void CCstaCapiMessage::AddDword(std::uint32_t value) {
  AddWord(static_cast<std::uint16_t>(value));
  AddWord(static_cast<std::uint16_t>(value >> 16));
}

void CCstaCapiMessage::AddBytes(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) AddByte(byte);
}

// Overwrites the placeholder without moving size_, so it must follow the last Add call. A size of
// 212 is stored as 0xD4 0x00.
void CCstaCapiMessage::SealLength() {
  buffer_[0] = static_cast<std::uint8_t>(size_);
  buffer_[1] = static_cast<std::uint8_t>(size_ >> 8);
}

CCstaCapiMessage CCstaCapiMessage::ListenReq(const CapiHeader& header) {
  CCstaCapiMessage message(header);
  message.AddDword(9);       // info mask: cause and user-user information
  message.AddDword(0);       // CIP mask
  message.AddDword(0);       // CIP mask 2
  message.AddEmptyStruct();  // calling party number
  message.AddEmptyStruct();  // calling party subaddress
  message.SealLength();
  return message;
}

HRESULT CCstaCapiMessage::ConnectReq(const CapiHeader& header, std::string_view calledNumber,
                                     std::optional<CCstaCapiMessage>* out) {
  // Everything but the number takes 34 bytes, header included, so 178 characters fill the 212-byte
  // buffer exactly.
  if (calledNumber.size() > kMaxCalledNumber) return E_ASN1_MESSAGE_TOO_LONG;
  CCstaCapiMessage& message = out->emplace(header);
  message.AddWord(kPacketModeCip);
  // The length counts the type byte too: a 5-character number gives 6.
  message.AddByte(static_cast<std::uint8_t>(calledNumber.size() + 1));
  message.AddByte(kTypeOfNumber);
  for (char digit : calledNumber) message.AddByte(static_cast<std::uint8_t>(digit));
  message.AddEmptyStruct();  // calling party number
  message.AddEmptyStruct();  // called party subaddress
  message.AddEmptyStruct();  // calling party subaddress
  message.AddEmptyStruct();  // B protocol
  message.AddBytes(kBearerCapability);
  message.AddEmptyStruct();  // LLC
  message.AddEmptyStruct();  // HLC
  // Additional info: D channel; keypad, user-user data and facility data array empty.
  message.AddByte(6);
  message.AddBytes(kDChannel);
  message.AddEmptyStruct();
  message.AddEmptyStruct();
  message.AddEmptyStruct();
  message.SealLength();
  return S_OK;
}

HRESULT CCstaCapiMessage::InfoReq(const CapiHeader& header, std::span<const std::uint8_t> frame,
                                  std::optional<CCstaCapiMessage>* out) {
  // Everything but the frame takes 21 bytes, header included, so 191 + 21 = 212.
  if (frame.size() > static_cast<std::size_t>(kMaxFrame)) return E_ASN1_MESSAGE_TOO_LONG;
  CCstaCapiMessage& message = out->emplace(header);
  message.AddEmptyStruct();  // called party number
  // Additional info: D channel, empty keypad, the frame as user-user data, no facility.
  message.AddByte(static_cast<std::uint8_t>(frame.size() + 7));
  message.AddBytes(kDChannel);
  message.AddEmptyStruct();
  // Counts the discriminator with the frame. The outer length adds 7 instead: three channel bytes,
  // the keypad, this length byte, the discriminator and the facility byte. A 10-byte frame gives
  // 17 outside and 11 here.
  message.AddByte(static_cast<std::uint8_t>(frame.size() + 1));
  message.AddByte(kUserProtocol);
  message.AddBytes(frame);
  message.AddEmptyStruct();
  message.SealLength();
  return S_OK;
}

CCstaCapiMessage CCstaCapiMessage::DisconnectReq(const CapiHeader& header) {
  CCstaCapiMessage message(header);
  message.AddEmptyStruct();  // additional info
  message.SealLength();
  return message;
}

CCstaCapiMessage CCstaCapiMessage::Response(const CapiHeader& header) {
  CCstaCapiMessage message(header);
  message.AddWord(0);
  message.SealLength();
  return message;
}

std::optional<CapiHeader> ReadCapiHeader(std::span<const std::uint8_t> message) {
  if (message.size() < CCstaCapiMessage::kHeaderSize) return std::nullopt;
  CapiHeader header;
  header.length = Word(message, 0);
  // The stated length must cover the header and stay within the bytes given; extra bytes after it
  // are accepted.
  if (header.length < CCstaCapiMessage::kHeaderSize || header.length > message.size()) {
    return std::nullopt;
  }
  header.applicationId = Word(message, 2);
  header.command = message[4];
  header.subcommand = message[5];
  header.number = Word(message, 6);
  header.address = {message[8], message[9], Word(message, 10)};
  return header;
}

std::optional<CapiInfoIndication> ReadInfoIndication(std::span<const std::uint8_t> message) {
  constexpr std::size_t kInfoNumberAt = CCstaCapiMessage::kHeaderSize;
  constexpr std::size_t kElementAt = kInfoNumberAt + 2;
  // Requires 15 bytes: header, info number and the element's length byte. The bound is the span's
  // size, not the length field.
  if (message.size() < kElementAt + 1) return std::nullopt;
  std::size_t elementLength = message[kElementAt];
  if (kElementAt + 1 + elementLength > message.size()) return std::nullopt;
  return CapiInfoIndication{Word(message, kInfoNumberAt),
                            message.subspan(kElementAt + 1, elementLength)};
}

std::optional<std::span<const std::uint8_t>> UserDataOf(std::span<const std::uint8_t> element) {
  if (element.empty()) return std::nullopt;  // not even a protocol discriminator
  // A lone discriminator yields an empty span, which differs from nothing.
  return element.subspan(1);
}

}  // namespace korvane::link
