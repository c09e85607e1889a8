// CGenFuncs: small functions that the pages and dialogs of the provider user interface
// share. The class has no data; its functions need no instance. Message texts come from
// GetMessageText; boxes and file dialogs go through the widget library's seams.
// User-interface thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider_ui {

using LineGetAddressCapsProc = tapi::LONG (*)(tapi::HLINEAPP, tapi::DWORD deviceId,
                                              tapi::DWORD addressId, tapi::DWORD apiVersion,
                                              tapi::DWORD extVersion, tapi::LPLINEADDRESSCAPS);

class CGenFuncs {
 public:
  virtual ~CGenFuncs() = default;

  // True when the provider's REG_SZ "PalvexQuarn" reads "No" exactly: the user interface
  // then edits the registry instead of the database. The key is only read, so a user who
  // may not write it gets the same answer.
  static bool IsRegistryMode();

  // A file dialog with the filter "All (*.*)|*.*|Text (*.txt)|*.TXT||": opening needs an
  // existing file; saving asks before overwriting and refuses a read-only file. The title
  // is not shown (the dialog keeps its own). The chosen path goes to *path; false when the
  // user cancelled.
  static bool SelectFile(QWidget* owner, const QString& title, std::string* path, bool open);
  // SelectFile for saving, then "Export" asks whether to export into it; true for Yes.
  static bool PromptExportFile(std::string* path, QWidget* owner);
  // SelectFile for opening, then "Import" asks whether to import it; true for Yes.
  static bool PromptImportFile(std::string* path, QWidget* owner);
  // Tells the outcome of an export (-1 the file did not open, else done); nothing for 0.
  // The box's answer, 0 when none was shown.
  static int ShowExportResult(const std::string& path, int result);
  // Tells the outcome of an import (-2 a plausibility error in that line, -1 the file did
  // not open, else done); nothing for 0.
  static int ShowImportResult(const std::string& path, int result, int line);

  // Every character a decimal digit, '*' or '#'; true for "".
  static bool IsDialString(std::string_view text);
  // Every character a decimal digit; true for "".
  static bool IsAllDigits(std::string_view text);

  // The version stamped into the installed file of that system name, its parts separated
  // by ", " ("3, 2, 9, 679"); "" without file or stamp.
  static std::string GetFileVersion(std::string_view fileName);

  // The address text of address 0 of the line device, asked through the caller's
  // lineGetAddressCaps (the TAPI client library the caller loaded); "" when the call fails
  // or the answer holds none. The buffer starts at the size that was last needed in this
  // process (228 bytes at first) and is asked once more at the size the answer needs.
  static std::string GetLineAddress(LineGetAddressCapsProc lineGetAddressCaps,
                                    tapi::HLINEAPP lineApp, tapi::DWORD deviceId,
                                    tapi::DWORD apiVersion);

  // "%d.%d.%d.%d" of the address, first octet in the top byte.
  static std::string IPToString(std::uint32_t address);
  // The inverse: four pieces between dots, each read as strtol does and cut to 8 bits.
  static std::uint32_t StringToIP(std::string_view text);
};

}  // namespace korvane::provider_ui
