// CConfig: the base of the configuration objects. Each object has a registry section of
// its own, HKEY_LOCAL_MACHINE\Software\Korvane\<section>, small utilities that read, write
// and delete single values there (or in another section of the same tree), and the
// process-wide registered instance that GetInstance loads on first use.
//
// Registry failures show only in the results: no key, false, or an unchanged variable.
//
// Thread rules: none inside. The instance and its values belong to the thread that runs
// the program's message loop (the dispatcher) or its dialogs (the applet).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korvane/platform/registry.h"

namespace korvane::configdb {

class CConfig {
 public:
  CConfig() = default;
  // Withdraws the registration when this object is the registered instance.
  virtual ~CConfig();
  CConfig(const CConfig&) = delete;
  CConfig& operator=(const CConfig&) = delete;

  // Base: do nothing and return true.
  virtual bool Load();
  virtual bool Save();

  // "General Data" here; each configuration class names its own.
  virtual std::string GetSectionName() const;
  // Creates or opens Software\Korvane\<own section> for writing; none on failure.
  virtual std::optional<platform::RegKey> CreateKey() const;
  // Opens Software\Korvane\<section> (the own section when empty) for reading; none when
  // it does not exist or cannot be opened.
  virtual std::optional<platform::RegKey> OpenKey(std::string_view section = {}) const;

  // A value stored as a 4-byte REG_DWORD replaces the variable; anything else (missing
  // key or value, another type or size) leaves it. Returns the variable's value.
  std::uint32_t ReadRegistryDword(std::string_view name, std::uint32_t& value) const;
  std::uint32_t ReadRegistryDword(std::string_view section, std::string_view name,
                                  std::uint32_t& value) const;
  // The low byte of a 4-byte REG_DWORD value, 0 when there is none.
  std::uint8_t ReadRegistryByte(std::string_view name, std::uint8_t& value) const;
  bool WriteRegistryDWORD(std::string_view name, std::uint32_t value) const;
  // Writes the number's low byte as a REG_DWORD.
  bool WriteRegistryByte(std::string_view name, std::uint32_t value) const;
  // A REG_SZ value replaces the text (up to its first zero byte or its stored size);
  // anything else leaves the caller's text. Returns a copy of the text.
  std::string ReadRegistryString(std::string_view name, std::string& value) const;
  std::string ReadRegistryString(std::string_view section, std::string_view name,
                                 std::string& value) const;
  // Stores the characters and one terminating zero as REG_SZ.
  bool WriteRegistryString(std::string_view name, std::string_view text) const;
  bool DeleteRegistryValue(std::string_view name) const;

  // Makes the object the registered instance unless one is registered already.
  static void RegisterInstance(CConfig* config);
  // The registered instance (a plain CConfig when none was registered), loaded once:
  // the first call runs its Load and sets bLoaded whatever Load returned.
  static CConfig* GetInstance();

  bool bLoaded = false;
};

}  // namespace korvane::configdb
