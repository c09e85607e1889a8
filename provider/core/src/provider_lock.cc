/*
 * Defines the recursive lock, which its holder may take again.
 */
#include "korvane/provider/provider_lock.h"

namespace korvane::provider {

platform::RecursiveLock CRITICALSECTIONFORALLTSPIAPI;

}  // namespace korvane::provider
