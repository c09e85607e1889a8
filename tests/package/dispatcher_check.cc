// The dispatcher's libraries: the codec version it publishes, its message table and its
// command-line switches.
#include <korvane/dispatcher/codec_version.h>
#include <korvane/dispatcher/message_table.h>
#include <korvane/dispatcher/service_switch.h>

#include "checks.h"

namespace package_check {

bool CheckDispatcher() {
  using namespace korvane::dispatcher;
  return Expect(GetCodecVersionText() == "1, 2, 9, 12", "the dispatcher names the codec") &
         Expect(ServiceMessageTable().messages.count(kEventFileVersion) == 1,
                "the dispatcher has its message table") &
         Expect(FindServiceSwitch("/regserver") == ServiceSwitch::kRegServer,
                "the dispatcher reads its switches");
}

}  // namespace package_check
