/*
 * Maps a port name to a number from 1 to 8 and the number to a device path, taken from the
 * registry or else from the ttyS devices. Resolving and registering both build the value name from
 * the number, so "com3" and "COM3" share one entry.
 */
#include "serial_port_table.h"

#include "korvane/platform/registry.h"

namespace korvane::link {

using platform::ERROR_FILE_NOT_FOUND;
using platform::ERROR_SUCCESS;
using platform::LSTATUS;

int SerialPortNumber(std::string_view portName) {
  // Exactly four characters, so "COM10" and "COM1:" both give 0.
  if (portName.size() != 4) return 0;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  if (lower(portName[0]) != 'c' || lower(portName[1]) != 'o' || lower(portName[2]) != 'm') return 0;
  char digit = portName[3];
  return digit >= '1' && digit <= '0' + kSerialPortCount ? digit - '0' : 0;
}

LSTATUS ResolveSerialPort(std::string_view portName, std::string* devicePath) {
  int number = SerialPortNumber(portName);
  if (number == 0) return ERROR_FILE_NOT_FOUND;
  std::string valueName = "COM" + std::to_string(number);
  platform::RegKey key;
  std::string entry;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kSerialPortsKey,
                             platform::RegAccess::Read, &key) == ERROR_SUCCESS &&
      key.QueryString(valueName, &entry) == ERROR_SUCCESS) {
    // An entry that is not an absolute path is an error; it does not fall back to the ttyS device,
    // which for COM3 would be /dev/ttyS2.
    if (entry.empty() || entry.front() != '/') return ERROR_FILE_NOT_FOUND;
    *devicePath = entry;
    return ERROR_SUCCESS;
  }
  *devicePath = "/dev/ttyS" + std::to_string(number - 1);
  return ERROR_SUCCESS;
}

LSTATUS RegisterSerialPort(std::string_view portName, std::string_view devicePath) {
  int number = SerialPortNumber(portName);
  if (number == 0 || devicePath.empty() || devicePath.front() != '/') {
    return platform::ERROR_INVALID_PARAMETER;
  }
  platform::RegKey key;
  LSTATUS status = platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kSerialPortsKey, &key);
  if (status != ERROR_SUCCESS) return status;
  return key.SetString("COM" + std::to_string(number), devicePath);
}

}  // namespace korvane::link
