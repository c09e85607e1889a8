// The CAPI messages of the ISDN S0 link byte by byte, the bounds of what is read back,
// the send pause and the naming rules of the CAPI library.
#include "capi_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi_library.h"
#include "korvane/link/asn1_errors.h"
#include "s0_pause.h"

namespace korvane::link {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Bytes = std::vector<std::uint8_t>;

// Application 0x0102 and number 0x0304 have different bytes, so a swapped byte order shows up:
// they must appear as 02 01 and 04 03. The length is left 0, as the finished message carries its
// own.
constexpr CapiHeader kRequest{0, 0x0102, 0, 0x80, 0x0304, {1, 0, 0}};

Bytes Of(const CCstaCapiMessage& message) {
  return {message.bytes().begin(), message.bytes().end()};
}

CapiHeader Request(std::uint8_t command) {
  CapiHeader header = kRequest;
  header.command = command;
  return header;
}

// 26 bytes are the header and 14 of parameters. The 9 has bits 0 and 3 set, one for each kind of
// information asked for.
TEST(CapiMessage, ListenReqAsksForCauseAndUserUserInformation) {
  EXPECT_THAT(Of(CCstaCapiMessage::ListenReq(Request(0x05))),
              ElementsAre(26, 0, 0x02, 0x01, 0x05, 0x80, 0x04, 0x03, 1, 0, 0, 0,  //
                          9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

// The length adds up as 12 for the header, 2 for the CIP, 7 for the called number, 4 empty fields,
// 5 for the BC, 2 empty fields and 7 of additional info: 39. The 6 before the number counts the
// 0x81 and the five digits.
TEST(CapiMessage, ConnectReqPlacesAPacketModeCallOnTheDChannel) {
  std::optional<CCstaCapiMessage> message;
  ASSERT_EQ(CCstaCapiMessage::ConnectReq(Request(0x02), "12345", &message), S_OK);
  EXPECT_THAT(Of(*message), ElementsAre(39, 0, 0x02, 0x01, 0x02, 0x80, 0x04, 0x03, 1, 0, 0, 0,  //
                                        7, 0,                              // CIP
                                        6, 0x81, '1', '2', '3', '4', '5',  // called
                                        0, 0, 0, 0,  // calling, subaddresses, B protocol
                                        4, 0x88, 0xC0, 0xC2, 0xE2,  // BC
                                        0, 0,                       // LLC, HLC
                                        6, 2, 1, 0, 0, 0, 0));      // additional info
}

// Without digits the message has 34 bytes and each digit adds one, so 178 digits give 212, the
// same size as the largest INFO_REQ. One more digit must be refused.
TEST(CapiMessage, CalledNumberLengthRules) {
  struct Case {
    std::size_t digits;
    HRESULT result;
    std::size_t total;
  };
  for (const Case& c :
       {Case{0, S_OK, 34}, Case{178, S_OK, 212}, Case{179, E_ASN1_MESSAGE_TOO_LONG, 0}}) {
    std::optional<CCstaCapiMessage> message;
    EXPECT_EQ(CCstaCapiMessage::ConnectReq(Request(0x02), std::string(c.digits, '9'), &message),
              c.result)
        << c.digits;
    // A refused number leaves no message to look at.
    if (c.result != S_OK) continue;
    EXPECT_EQ(message->size(), c.total);
    EXPECT_EQ(message->data()[14], c.digits + 1) << "type of number and the digits";
    EXPECT_EQ(message->data()[15], 0x81);
  }
}

// The 17 counts what follows it: the 3 bytes 2, 1, 0, an empty field, the user-user data with its
// length byte (12) and the empty facility array. With the header, the empty called number and the
// 17 itself that makes 31.
TEST(CapiMessage, InfoReqCarriesTheFrameAsUserUserData) {
  Bytes frame(10, 0xAB);
  std::optional<CCstaCapiMessage> message;
  ASSERT_EQ(CCstaCapiMessage::InfoReq(Request(0x08), frame, &message), S_OK);
  Bytes bytes = Of(*message);
  ASSERT_EQ(bytes.size(), 31u);
  EXPECT_EQ(bytes[0], 31);
  EXPECT_EQ(bytes[12], 0) << "called party number";
  EXPECT_EQ(bytes[13], 17) << "additional info";
  EXPECT_THAT(Bytes(bytes.begin() + 14, bytes.begin() + 18), ElementsAre(2, 1, 0, 0));
  EXPECT_EQ(bytes[18], 11) << "user-user data";
  EXPECT_EQ(bytes[19], 0) << "protocol discriminator";
  EXPECT_THAT(Bytes(bytes.begin() + 20, bytes.begin() + 30), ElementsAreArray(frame));
  EXPECT_EQ(bytes[30], 0) << "facility data array";
}

// The fixed part is 21 bytes, so an empty frame gives 21 and the longest, 191 bytes, gives 212.
// 192 is the first length refused.
TEST(CapiMessage, FrameLengthRules) {
  for (std::size_t length : {0u, 191u, 192u, 300u}) {
    std::optional<CCstaCapiMessage> message;
    HRESULT hr = CCstaCapiMessage::InfoReq(Request(0x08), Bytes(length, 1), &message);
    if (length <= 191) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(message->size(), 21 + length);
    } else {
      EXPECT_EQ(hr, E_ASN1_MESSAGE_TOO_LONG) << length;
    }
  }
}

// DISCONNECT_REQ is the header and one empty field. The response keeps the number and address of
// its header: 0x8001 must come out as 01 80, or the answer would not match its indication.
TEST(CapiMessage, DisconnectReqAndResponses) {
  EXPECT_EQ(CCstaCapiMessage::DisconnectReq(Request(0x04)).size(), 13u);
  CapiHeader indication{0, 1, 0x08, 0x83, 0x8001, {1, 0x41, 0}};
  EXPECT_THAT(Of(CCstaCapiMessage::Response(indication)),
              ElementsAre(14, 0, 1, 0, 0x08, 0x83, 0x01, 0x80, 1, 0x41, 0, 0, 0, 0));
}

TEST(CapiMessage, HeaderIsReadOnlyWithinTheMessage) {
  Bytes message = {14, 0, 1, 0, 0x03, 0x82, 0x05, 0x80, 1, 0x41, 0x34, 0x12, 0, 0};
  auto header = ReadCapiHeader(message);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->command, 0x03);
  EXPECT_EQ(header->subcommand, 0x82);
  EXPECT_EQ(header->number, 0x8005);
  EXPECT_EQ(header->address.plci, 0x41);
  EXPECT_EQ(header->address.ncci, 0x1234);
  // Eleven bytes are one short of a header, whatever length they announce.
  EXPECT_FALSE(ReadCapiHeader(std::span(message).first(11)));
  // The buffer still has its 14 bytes in this case and the next; only the announced length is
  // changed, so both bounds are tested on their own.
  message[0] = 11;
  EXPECT_FALSE(ReadCapiHeader(message)) << "announces less than a header";
  message[0] = 15;
  EXPECT_FALSE(ReadCapiHeader(message)) << "announces more than there is";
}

TEST(CapiMessage, InfoIndicationElementsAreBoundedByTheMessage) {
  // The header is all zeros, including the length, and is still accepted: the bounds come from the
  // bytes passed in, not from the announced length.
  Bytes header(12, 0);
  auto indication = [&](Bytes parameters) {
    Bytes message = header;
    message.insert(message.end(), parameters.begin(), parameters.end());
    return message;
  };
  // User-user information of struct length 11: the discriminator and 10 bytes of data.
  Bytes uui = indication({0x7E, 0, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  auto info = ReadInfoIndication(uui);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->infoNumber, 0x7E);
  auto data = UserDataOf(info->element);
  ASSERT_TRUE(data);
  // The element has 11 bytes; the first is the discriminator, which is not part of the data.
  EXPECT_EQ(data->size(), 10u);
  EXPECT_EQ((*data)[9], 10);

  EXPECT_FALSE(ReadInfoIndication(indication({0x7E, 0}))) << "no element";
  // Announces 11 bytes where only 3 follow.
  EXPECT_FALSE(ReadInfoIndication(indication({0x7E, 0, 11, 0, 1, 2}))) << "element runs past";
  EXPECT_FALSE(ReadInfoIndication(indication({0x7E, 0, 255}))) << "element runs past";
  // An element of length 0 is valid in itself; only reading user data from it fails.
  auto empty = ReadInfoIndication(indication({0x7E, 0, 0}));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(UserDataOf(empty->element)) << "no protocol discriminator";
  auto congestion = ReadInfoIndication(indication({0xBF, 0, 0}));
  ASSERT_TRUE(congestion);
  EXPECT_EQ(congestion->infoNumber, 0xBF);
}

TEST(S0Pause, EndsByItselfElevenSecondsAfterItBegan) {
  // From 0xFFFFF000 the end of the pause wraps to 0x1AF8, a smaller number than the start. The
  // signed difference still gives 11000 there, where a plain comparison of the two ticks would end
  // the pause at once.
  for (std::uint32_t start : {0u, 1000u, 0xFFFFF000u}) {  // the last one wraps
    CCstaS0Pause pause;
    EXPECT_FALSE(pause.Remaining(start));
    pause.Begin(start);
    EXPECT_EQ(pause.Remaining(start), 11000u);
    EXPECT_EQ(pause.Remaining(start + 10999), 1u);
    EXPECT_TRUE(pause.IsPaused());
    // The 0 comes only once: this call ends the pause, so the later one gives nothing. The worker
    // relies on that to send the waiting frame a single time.
    EXPECT_EQ(pause.Remaining(start + 11000), 0u);
    EXPECT_FALSE(pause.IsPaused());
    EXPECT_FALSE(pause.Remaining(start + 11001));
  }
  CCstaS0Pause pause;
  pause.Begin(5);
  pause.End();
  EXPECT_FALSE(pause.Remaining(6));
}

// An empty name and the Windows name, in either spelling, give the default library. Names with a
// slash and the two directory names are refused, so a setting cannot lead out of the CAPI
// directory.
TEST(CapiLibraryName, OnlyBareFileNamesAreAccepted) {
  struct Case {
    const char* configured;
    HRESULT result;
    const char* file;
  };
  for (const Case& c :
       {Case{"", S_OK, "libcapi20.so.3"}, Case{"CAPI2032.DLL", S_OK, "libcapi20.so.3"},
        Case{"Capi2032.dll", S_OK, "libcapi20.so.3"}, Case{"libmycapi.so", S_OK, "libmycapi.so"},
        Case{"/usr/lib/libcapi20.so.3", 123, ""}, Case{"../libcapi20.so", 123, ""},
        Case{"sub/libcapi20.so", 123, ""}, Case{"..", 123, ""}, Case{".", 123, ""}}) {
    std::string file;
    EXPECT_EQ(CCstaCapiLibrary::FileNameFor(c.configured, &file), c.result) << c.configured;
    if (c.result == S_OK) {
      EXPECT_EQ(file, c.file);
    }
  }
}

// One object goes through all three failures, so a failed load must not keep the next from running
// or leave the object loaded. libm.so.6 stands for a library that can be opened but lacks the CAPI
// functions.
TEST(CapiLibraryName, LoadFailuresNameTheirCause) {
  CCstaCapiLibrary library;
  EXPECT_EQ(library.Load("/lib/libcapi20.so.3"), CCstaCapiLibrary::kBadName);
  EXPECT_EQ(library.Load("libkorvane-no-such-capi.so"), CCstaCapiLibrary::kNotFound);
  EXPECT_EQ(library.Load("libm.so.6"), CCstaCapiLibrary::kEntryMissing);
  EXPECT_FALSE(library.IsLoaded());
}

}  // namespace
}  // namespace korvane::link
