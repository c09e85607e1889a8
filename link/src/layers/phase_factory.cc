/*
 * Pairs a newly created layer object with the shared strategy of the same phase, so a connection
 * cannot mix the two.
 */
#include "phase_factory.h"

#include "korvane/link_framing/length_prefix_frame.h"
#include "korvane/link_framing/phase2_frame.h"
#include "korvane/link_framing/phase3_frame.h"
#include "layer5_phase2.h"
#include "layer5_phase3.h"
#include "layer5_phase3h.h"

namespace korvane::link {

CstaPhaseParts CreatePhaseLayer(long phase, bool overV24) {
  switch (phase) {
    case 2: {
      // The start-frame choice is made before the layer is handed out.
      CCstaLayer5Phase2* layer = CCstaLayer5Phase2::Create();
      layer->SetStartFrame(overV24);
      return {layer, &CCstaStrategyPhase2::Instance()};
    }
    case 3:
      return {CCstaLayer5Phase3::Create(), &CCstaStrategyPhase3::Instance()};
    case 4:
      return {CCstaLayer5Phase3H::Create(), &CCstaStrategyPhase3H::Instance()};
    case 5:
      return {CCstaLayer5Phase3X::Create(), &CCstaStrategyPhase3X::Instance()};
    default:
      // Both pointers stay null, for example for phase 1 or 6.
      return {};
  }
}

}  // namespace korvane::link
