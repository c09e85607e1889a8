// What the line open keeps beside the link state: whether the first open already armed the
// link set-up. Under the provider lock.
#pragma once

namespace korvane::provider {

// Set by the first line open that armed the link timer; never cleared while the library is
// loaded (a new start needs a new load).
// member of the lifecycle state (lifecycle_state.h): bLinksStarted

}  // namespace korvane::provider
