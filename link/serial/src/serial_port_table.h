// The serial port table: which device a port name "COM1" to "COM8" stands for. Entries
// are the values COM1..COM8 of HKLM\SOFTWARE\Korvane\Asn1\SerialPorts; a name without an
// entry is /dev/ttyS0 to /dev/ttyS7. Nothing else is ever opened as a serial port: a port
// name that a client or the database passes is only a key into this table.
//
// Thread rules: safe from any thread (the registry's own rules).
#pragma once

#include <string>
#include <string_view>

#include "korvane/platform/hresult.h"

namespace korvane::link {

inline constexpr const char* kSerialPortsKey = "SOFTWARE\\Korvane\\Asn1\\SerialPorts";
inline constexpr int kSerialPortCount = 8;

// The port number 1..8 of "COM1".."COM8" (letters in any case), or 0.
int SerialPortNumber(std::string_view portName);
// The device for a port name: ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND for a name outside
// COM1..COM8 or an entry that is not an absolute path.
platform::LSTATUS ResolveSerialPort(std::string_view portName, std::string* devicePath);
// Writes the table entry for a port (an administrator's or a test's step).
platform::LSTATUS RegisterSerialPort(std::string_view portName, std::string_view devicePath);

}  // namespace korvane::link
