/*
 * Small helpers for the provider's dialogs: choosing and confirming a file, reporting how a
 * transfer went, checking typed text and turning values into text. An export or import first runs
 * the file dialog and then a Yes/No box. Its integer result goes to the matching Show function,
 * where 0 means stay silent. Captions and messages come from GetMessageText by number, apart from
 * the fixed "Export" and "Import".
 */
#include "korvane/provider_ui/gen_funcs.h"

#include "korvane/configdb/ip_address_text.h"
#include "korvane/platform/file_version.h"
#include "korvane/platform/registry.h"
#include "korvane/provider_ui/message_texts.h"
#include "korvane/widgets/file_dialogs.h"
#include "korvane/widgets/message_boxes.h"

namespace korvane::provider_ui {
namespace {

using namespace widgets;

constexpr const char* kProviderKey = "Software\\Korvane\\Xelt_3rd";
// The size of the buffer the value is read into: a longer value does not fit.
constexpr std::size_t kRegistryModeBuffer = 16;

QString Text(int id) { return QString::fromUtf8(GetMessageText(id)); }

// An empty text passes, because there is no character to object to; a caller that needs content
// must test for that itself.
bool AllOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

// "<question> <path> ?" captioned `caption`, Yes and No with No as default.
bool Confirm(QWidget* owner, const QString& question, const std::string& path,
             const QString& caption) {
  const QString text = question + " " + QString::fromStdString(path) + " ?";
  // Only a click on Yes gives true, so closing the box counts as a refusal.
  return MessageBox(owner, text, caption,
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SYSTEMMODAL) == IDYES;
}

int ResultBox(const QString& text, const QString& caption) {
  return MessageBox(nullptr, text, caption, MB_OK | MB_SYSTEMMODAL);
}

}  // namespace

// A missing key, a missing value, another type or any text but "No" all mean false. The registry
// is read afresh on each call.
bool CGenFuncs::IsRegistryMode() {
  platform::RegKey key;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kProviderKey, platform::RegAccess::Read,
                             &key) != platform::ERROR_SUCCESS) {
    return false;
  }
  platform::RegValue value;
  if (key.QueryValue("PalvexQuarn", &value) != platform::ERROR_SUCCESS) return false;
  return value.type == platform::REG_SZ && value.data.size() <= kRegistryModeBuffer &&
         value.AsString() == "No";
}

// On cancel *path keeps its old content. The title is not used.
bool CGenFuncs::SelectFile(QWidget* owner, const QString& /*title*/, std::string* path, bool open) {
  FileDialogRequest request;
  request.owner = owner;
  request.open = open;
  request.filter = "All (*.*)|*.*|Text (*.txt)|*.TXT||";
  // Opening demands a file that exists; saving asks before overwriting, so an export over an old
  // file is confirmed twice.
  request.flags =
      open ? OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER
           : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN | OFN_EXPLORER;
  const std::optional<QString> chosen = RunFileDialog(request);
  if (!chosen) return false;
  *path = chosen->toStdString();
  return true;
}

// *path is already replaced when the user answers No, so go by the return value and not by the
// path.
bool CGenFuncs::PromptExportFile(std::string* path, QWidget* owner) {
  return SelectFile(owner, Text(11), path, false) && Confirm(owner, Text(12), *path, "Export");
}

bool CGenFuncs::PromptImportFile(std::string* path, QWidget* owner) {
  return SelectFile(owner, Text(8), path, true) && Confirm(owner, Text(7), *path, "Import");
}

// Any result but 0 and -1 is reported as success, such as the 1 from exportConfig.
int CGenFuncs::ShowExportResult(const std::string& path, int result) {
  const QString file = QString::fromStdString(path);
  switch (result) {
    case 0:
      return 0;
    case -1:
      return ResultBox(Text(9) + " " + file, Text(17));
    default:
      return ResultBox(Text(13) + " File: " + file, "Export");
  }
}

// The line number matters for -2 only, the code importConfig gives for a file it could not parse.
int CGenFuncs::ShowImportResult(const std::string& path, int result, int line) {
  const QString file = QString::fromStdString(path);
  switch (result) {
    case 0:
      return 0;
    case -2:
      return ResultBox(Text(5) + ": " + file + " line: " + QString::number(line), Text(17));
    case -1:
      return ResultBox(Text(9) + " " + file, Text(17));
    default:
      return ResultBox(Text(10) + " File: " + file, "Import");
  }
}

// "*21#" passes, "+49" does not.
bool CGenFuncs::IsDialString(std::string_view text) { return AllOf(text, "0123456789*#"); }

bool CGenFuncs::IsAllDigits(std::string_view text) { return AllOf(text, "0123456789"); }

// "1.2.3" is shown as "1, 2, 3".
std::string CGenFuncs::GetFileVersion(std::string_view fileName) {
  const std::string version = platform::GetInstalledFileVersion(fileName);
  std::string shown;
  for (const char c : version) {
    if (c == '.') {
      shown += ", ";
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string CGenFuncs::IPToString(std::uint32_t address) {
  return configdb::IpNumberToString(address);
}

std::uint32_t CGenFuncs::StringToIP(std::string_view text) {
  return configdb::IpStringToNumber(text);
}

}  // namespace korvane::provider_ui
