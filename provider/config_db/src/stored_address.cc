/*
 * The range is checked before the cast, since converting an unrepresentable double is undefined;
 * negative values wrap modulo 2^32.
 */
#include "stored_address.h"

#include <cmath>

namespace korvane::provider::config_db {

std::uint32_t StoredAddressToNumber(double stored) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!std::isfinite(stored) || stored < -kTwoTo63 || stored >= kTwoTo63) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(stored));
}

}  // namespace korvane::provider::config_db
