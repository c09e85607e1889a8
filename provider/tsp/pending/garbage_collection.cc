// Inert until the consistency check is built: the timer's action finds nothing to check.
#include "korvane/provider_link/link_seams.h"

namespace korvane::provider {

void GarbageCollection() {}

}  // namespace korvane::provider
