// The registry: a key and its values written, read back and exported as REGEDIT4 text.
#include <korvane/platform/guid.h>
#include <korvane/platform/registry.h>

#include <string>

#include "checks.h"

namespace package_check {

bool CheckRegistry() {
  using namespace korvane::platform;
  RegKey key;
  // The && chain stops at the first failing call, so no value is written through a key that was
  // not created.
  bool ok =
      Expect(RegKey::Create(HKEY_LOCAL_MACHINE, "Software\\PackageCheck", &key) == ERROR_SUCCESS &&
                 key.SetString("Name", "text") == ERROR_SUCCESS &&
                 key.SetDword("Port", 30) == ERROR_SUCCESS,
             "the registry takes a key and its values");
  // A second handle, opened for reading only, shows that the values are found by path and not just
  // through the handle that wrote them.
  RegKey opened;
  std::string text;
  std::uint32_t port = 0;
  ok &= Expect(RegKey::Open(HKEY_LOCAL_MACHINE, "Software\\PackageCheck", RegAccess::Read,
                            &opened) == ERROR_SUCCESS &&
                   opened.QueryString("Name", &text) == ERROR_SUCCESS && text == "text" &&
                   opened.QueryDword("Port", &port) == ERROR_SUCCESS && port == 30,
               "the registry reads its values back");
  std::string exported;
  // The port 30 is exported as eight hex digits, 0000001e. Searching for the two adjacent lines
  // fixes their order, Name before Port, and leaves the surrounding header text unchecked.
  ok &= Expect(
      RegExportText(HKEY_LOCAL_MACHINE, "Software\\PackageCheck", &exported) == ERROR_SUCCESS &&
          exported.find("\"Name\"=\"text\"\n\"Port\"=dword:0000001e\n") != std::string::npos,
      "the registry exports REGEDIT4 text");

  const char* const clsid = "{24ECA933-8151-11D3-A392-00104B4DFB35}";
  auto guid = GuidFromString(clsid);
  // The guid is tested before it is dereferenced, so unparsable text fails the check. The round
  // trip must keep the braces and upper-case digits.
  ok &= Expect(guid && GuidToString(*guid) == clsid, "a class id reads and writes as text");
  return ok;
}

}  // namespace package_check
