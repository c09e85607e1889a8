// The package check's parts: each uses some exported libraries as a consumer would and says
// on standard error what did not hold.
#pragma once

#include <string_view>

namespace package_check {

// False, with `what` on standard error, when `condition` does not hold.
bool Expect(bool condition, std::string_view what);

bool CheckCodec();       // korvane::codec and the CSTA type libraries
bool CheckRegistry();    // korvane::platform's registry
bool CheckConfigDb();    // korvane::configdb over a SQLite file, korvane::dispatcher_config
bool CheckDispatcher();  // korvane::dispatcher_eventlog, _proxy, _module
bool CheckLinkServer();  // korvane::link, korvane::link_framing, the plug-in, korvane::regsvr
bool CheckInstall();     // the installed tree: stamps, folders, the systemd unit, the launcher

}  // namespace package_check
