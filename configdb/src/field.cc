/*
 * Converts a field between its C++ type and the SQL value variant. FromSql accepts whatever kind
 * of value the column holds, with the helpers turning integers, reals and texts into one another,
 * and leaves the field clean; ToSql gives one fixed representation per type, or NULL. The record
 * set code reads rows through the first and binds the results of the second.
 */
#include "korvane/configdb/field.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace korvane::configdb {
namespace {

// A stored number as an integer: reals are truncated toward zero, texts read as numbers.
std::int64_t AsInteger(const SqlValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) {
    // NaN and the infinities have no integer value and become 0.
    if (!std::isfinite(*d)) return 0;
    // Casting a double beyond the 64-bit range is undefined, so values are clamped slightly inside
    // the limit of about 9.223e18.
    if (*d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (*d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*d);
  }
  // Reading stops at the first character that is no digit: '12abc' gives 12 and 'abc' gives 0.
  if (const auto* s = std::get_if<std::string>(&value))
    return std::strtoll(s->c_str(), nullptr, 10);
  return 0;
}

double AsReal(const SqlValue& value) {
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* s = std::get_if<std::string>(&value)) return std::strtod(s->c_str(), nullptr);
  return 0.0;
}

std::string AsText(const SqlValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  // std::to_string writes six decimals, so 1.5 becomes '1.500000'.
  if (const auto* d = std::get_if<double>(&value)) return std::to_string(*d);
  return {};
}

}  // namespace

template <class T>
SqlValue Field<T>::ToSql() const {
  if (null_) return std::monostate{};
  if constexpr (std::is_same_v<T, std::string>) {
    return value_;
  } else if constexpr (std::is_same_v<T, DateTime>) {
    return value_.ToText();
  } else if constexpr (std::is_same_v<T, double>) {
    return value_;
  } else if constexpr (std::is_same_v<T, bool>) {
    return std::int64_t{value_ ? 1 : 0};
  } else {
    return static_cast<std::int64_t>(value_);
  }
}

template <class T>
void Field<T>::FromSql(const SqlValue& value) {
  dirty_ = false;
  null_ = std::holds_alternative<std::monostate>(value);
  // Resetting first keeps the previous row's value from showing through when this column is NULL.
  value_ = T();
  if (null_) return;
  if constexpr (std::is_same_v<T, std::string>) {
    value_ = AsText(value);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      const auto parsed = DateTime::FromText(*text);
      // A text that is no date reads as NULL rather than failing the whole read.
      null_ = !parsed;
      if (parsed) value_ = *parsed;
    } else {
      // A number in a date column is taken as seconds since the epoch.
      value_ = DateTime{static_cast<std::time_t>(AsInteger(value))};
    }
  } else if constexpr (std::is_same_v<T, double>) {
    value_ = AsReal(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    value_ = AsInteger(value) != 0;
  } else {
    // The cast narrows without a range check: 300 read into a std::uint8_t field becomes 44.
    value_ = static_cast<T>(AsInteger(value));
  }
}

// The member templates are defined only in this source file, so a field of a further type needs
// its own line here or it will not link.
template class Field<std::int32_t>;
template class Field<std::uint8_t>;
template class Field<bool>;
template class Field<double>;
template class Field<std::string>;
template class Field<DateTime>;

}  // namespace korvane::configdb
