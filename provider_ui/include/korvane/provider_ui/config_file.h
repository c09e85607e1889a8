// The configuration file: the provider's link, timing and trace settings as text, one value
// a line, with a checksum over the values that matter. CSettings::exportConfig writes it
// from the bound store, CSettings::importConfig reads it back; both are defined with this.
//
// Lines (CR LF written; CR LF or LF read; a line without one loses its last character):
//   1 the header kConfigFileHeader
//   2 System, 3 Port, 4 USBSaddr, 5 CAPI DLL, 6 CAPIcontroller, 7 BaudRate, 8 IPaddress00
//     (first octet most significant), 9 IPport00, 10 PassWordLength, 11 PassWord (at most
//     12 characters), 12 AMHOSTpassword, 13 CheckInterval, 14 CheckTimeOut, 15 Garbage,
//     16 EstablishCSTA, 17 MaxInvokeTimeOut, 18 TransmissionInterval, 19 Skivlo,
//     20 TrunkLow, 21 TrunkHigh, 22 MOH_RCA_Low, 23 MOH_RCA_High, 24 RCAByIndex,
//     25 the synchronisation port, 26 CSTAUser, 27 Trace,
//   28, 29 in registry mode only: the registry line's call number and name,
//   then MorvaVostrim, the checksum and the footer kConfigFileFooter.
// So 30 lines in database mode and 32 in registry mode; the older layout without lines 25
// to 27 (27 and 29 lines) is still read. Numbers are unsigned decimal ("%lu" of 32 bits).
// The checksum is the 32-bit sum of lines 2, 3, 4, 6 to 10, 12 to 24, 28 and 29, texts
// counting as their leading decimal number.
//
// The file holds the CSTA and application passwords in clear, as the format has them:
// export writes it whole to a new file readable by its owner only and renames that over the
// path; a path that names anything but a regular file is refused.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::provider_ui {

inline constexpr std::string_view kConfigFileHeader = "Morva CTI TAPI 3P configuration file";
inline constexpr std::string_view kConfigFileFooter =
    "The file is checksum protected; don't alter file contents directly: always use the "
    "UserInterface";

// What a number line or a counted text is worth: the C library's strtoul, base 10, of a
// 32-bit unsigned long (leading blanks skipped, a sign taken, reading stops at the first
// non-digit, an overflow gives 4294967295, no digits 0).
std::uint32_t ConfigFileNumber(std::string_view text);

}  // namespace korvane::provider_ui
