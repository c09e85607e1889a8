// The CAPI 2.0 application interface as a Linux CAPI library exports it, declared here from
// the public CAPI 2.0 standard: the ten entry points, the message commands the ISDN S0 link
// uses, and the CAPI result values it looks at.
//
// Every entry point returns a CAPI result (0 = success) except the three that fill a text
// buffer and return it. capi20_get_message hands out a pointer into the library's own
// buffer, valid until the next fetch of the same application.
#pragma once

#include <sys/time.h>

#include <cstdint>

namespace korvane::link::capi {

extern "C" {
using IsInstalledFn = unsigned (*)();
using RegisterFn = unsigned (*)(unsigned maxLogicalConnections, unsigned maxBDataBlocks,
                                unsigned maxBDataLength, unsigned* applicationId);
using ReleaseFn = unsigned (*)(unsigned applicationId);
using PutMessageFn = unsigned (*)(unsigned applicationId, unsigned char* message);
using GetMessageFn = unsigned (*)(unsigned applicationId, unsigned char** message);
// A null time-out waits without limit; on time-out the result is kReceiveQueueEmpty.
using WaitForMessageFn = unsigned (*)(unsigned applicationId, struct timeval* timeout);
using GetManufacturerFn = unsigned char* (*)(unsigned controller, unsigned char* buffer);
using GetVersionFn = unsigned char* (*)(unsigned controller, unsigned char* buffer);
using GetSerialNumberFn = unsigned char* (*)(unsigned controller, unsigned char* buffer);
// Controller 0 fills the 64-byte profile whose first 16-bit field counts the controllers.
using GetProfileFn = unsigned (*)(unsigned controller, unsigned char* buffer);
}

// Symbol names of the entry points, in the order the application resolves them.
inline constexpr const char* kIsInstalled = "capi20_isinstalled";
inline constexpr const char* kRegister = "capi20_register";
inline constexpr const char* kRelease = "capi20_release";
inline constexpr const char* kPutMessage = "capi20_put_message";
inline constexpr const char* kGetMessage = "capi20_get_message";
inline constexpr const char* kWaitForMessage = "capi20_waitformessage";
inline constexpr const char* kGetManufacturer = "capi20_get_manufacturer";
inline constexpr const char* kGetVersion = "capi20_get_version";
inline constexpr const char* kGetSerialNumber = "capi20_get_serial_number";
inline constexpr const char* kGetProfile = "capi20_get_profile";

inline constexpr std::size_t kProfileSize = 64;

// Commands (byte 4 of the header) and subcommands (byte 5).
inline constexpr std::uint8_t kConnect = 0x02;
inline constexpr std::uint8_t kConnectActive = 0x03;
inline constexpr std::uint8_t kDisconnect = 0x04;
inline constexpr std::uint8_t kListen = 0x05;
inline constexpr std::uint8_t kInfo = 0x08;
inline constexpr std::uint8_t kReq = 0x80;
inline constexpr std::uint8_t kConf = 0x81;
inline constexpr std::uint8_t kInd = 0x82;
inline constexpr std::uint8_t kResp = 0x83;

// Info numbers of INFO_IND: user-user information and the two congestion levels.
inline constexpr std::uint16_t kInfoUserUser = 0x7E;
inline constexpr std::uint16_t kInfoReceiverNotReady = 0xBF;
inline constexpr std::uint16_t kInfoReceiverReady = 0xB0;

// CAPI results.
inline constexpr unsigned kNoError = 0;
inline constexpr unsigned kNotInstalled = 0x1009;
inline constexpr unsigned kIllegalApplication = 0x1101;
inline constexpr unsigned kIllegalMessage = 0x1102;
inline constexpr unsigned kReceiveQueueEmpty = 0x1104;

}  // namespace korvane::link::capi
