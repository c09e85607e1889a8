// One value passed to or read from the database: NULL, integer, real or text. Every
// value a filter or statement carries travels as one of these, bound as a parameter.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace korvane::configdb {

using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

inline SqlValue ToSqlValue(std::int32_t v) { return std::int64_t{v}; }
inline SqlValue ToSqlValue(std::uint32_t v) { return std::int64_t{v}; }
inline SqlValue ToSqlValue(std::int64_t v) { return v; }
inline SqlValue ToSqlValue(double v) { return v; }
inline SqlValue ToSqlValue(bool v) { return std::int64_t{v ? 1 : 0}; }
inline SqlValue ToSqlValue(std::string v) { return v; }
inline SqlValue ToSqlValue(const char* v) { return std::string(v); }
inline SqlValue ToSqlValue(const SqlValue& v) { return v; }

}  // namespace korvane::configdb
