// The phase seam: which phase object and which frame-length strategy a connection
// request with a given CstaPhase gets: 2 phase II, 3 phase III, 4 phase 3H, 5 phase 3X.
#pragma once

#include "layer5_base.h"
#include "transports/link_interfaces.h"

namespace korvane::link {

struct CstaPhaseParts {
  CCstaLayer5Base* layer = nullptr;  // one use held by the caller; null: phase not offered
  const ICstaPhaseStrategy* strategy = nullptr;  // shared by the process
};

// overV24: the transport is a V.24 line (phase 2 sends a start frame there).
CstaPhaseParts CreatePhaseLayer(long phase, bool overV24);

}  // namespace korvane::link
