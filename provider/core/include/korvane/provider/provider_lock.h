// The provider lock. Every TSPI entry point, every link event on the dispatch thread, the
// timer tick and the evaluation of a changed configuration hold it while they touch provider
// data. It is recursive: a function that holds it may call others that take it again. A wait
// for a thread, a link or a result releases it completely (platform::ScopedFullRelease) and
// takes it again to the same depth; TAPI's callbacks are called with it held.
#pragma once

#include "korvane/provider/core_state.h"

namespace korvane::provider {

// The lock is the member CRITICALSECTIONFORALLTSPIAPI of the core state (Core()).

}  // namespace korvane::provider
