#include "ui_dialog_verbs.h"

#include "korvane/platform/bstr.h"
#include "korvane/tapi/host/names.h"

namespace korvane::tapi::host {
namespace {

using Words = std::vector<std::string>;

std::string Failed(LONG result) { return result == 0 ? "" : ResultName(result); }

// The class the words name after the device, else `usual`.
std::u16string DeviceClass(const Words& words, std::u16string_view usual) {
  return words.size() > 2 ? platform::AnsiToUtf16(words[2]) : std::u16string(usual);
}

std::string LineConfig(VerbContext& c, const Words& w) {
  const std::optional<DWORD> line = NumberArgument(w[1]);
  if (!line) return "BADNUMBER";
  return Failed(c.host.LineConfigDialog(*line, DeviceClass(w, u"tapi/line")));
}

std::string PhoneConfig(VerbContext& c, const Words& w) {
  const std::optional<DWORD> phone = NumberArgument(w[1]);
  if (!phone) return "BADNUMBER";
  return Failed(c.host.PhoneConfigDialog(*phone, DeviceClass(w, u"tapi/phone")));
}

}  // namespace

const std::vector<Verb>& UiDialogVerbs() {
  static const std::vector<Verb> verbs = {
      // The UI library's entry points, no TSPI function: the library asks the provider
      // through the tapi32 stand-in.
      {"lineconfig", "LINE [CLASS]            (the UI library's dialog of the line)", 1,
       &LineConfig, ""},
      {"phoneconfig", "PHONE [CLASS]          (the UI library's dialog of the phone)", 1,
       &PhoneConfig, ""},
  };
  return verbs;
}

}  // namespace korvane::tapi::host
