#include "korvane/link/phase_factory.h"

#include "korvane/link/layer5_phase3.h"
#include "korvane/link/phase3_frame.h"

namespace korvane::link {

CstaPhaseParts CreatePhaseLayer(long phase, bool /*overV24*/) {
  switch (phase) {
    case 3:
      return {CCstaLayer5Phase3::Create(), &CCstaStrategyPhase3::Instance()};
    default:
      // Phases 2, 3H and 3X are not offered by this build.
      return {};
  }
}

}  // namespace korvane::link
