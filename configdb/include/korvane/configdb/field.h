// A bound column value of a record set: the value, whether it is NULL and whether it was
// assigned since the current edit began. Only assigned fields are written by an update.
// Not thread-safe; belongs to its record set.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "korvane/configdb/date_time.h"
#include "korvane/configdb/sql_value.h"

namespace korvane::configdb {

class FieldBase {
 public:
  virtual ~FieldBase() = default;

  bool IsNull() const { return null_; }
  bool IsDirty() const { return dirty_; }

  // The value to write (NULL when the field is NULL).
  virtual SqlValue ToSql() const = 0;
  // Takes a value read from the database; the field is then clean.
  virtual void FromSql(const SqlValue& value) = 0;
  // Copies value and NULL state of a field of the same type and marks this one assigned.
  virtual void AssignFrom(const FieldBase& other) = 0;

  // Marks the field NULL (or not) and assigned.
  void SetNull(bool null = true) {
    null_ = null;
    dirty_ = true;
  }
  void SetDirty(bool dirty) { dirty_ = dirty; }
  // Makes the field NULL and clean: the state of every field of a new row.
  virtual void ResetToNull() = 0;

 protected:
  FieldBase() = default;
  FieldBase(const FieldBase&) = default;
  FieldBase& operator=(const FieldBase&) = default;

  bool null_ = false;
  bool dirty_ = false;
};

template <class T>
class Field final : public FieldBase {
 public:
  Field() : value_() {}
  explicit Field(T initial) : value_(std::move(initial)) {}
  Field(const Field&) = default;

  // Copy assignment carries the NULL state and marks the field assigned.
  Field& operator=(const Field& other) {
    value_ = other.value_;
    null_ = other.null_;
    dirty_ = true;
    return *this;
  }
  Field& operator=(const T& value) {
    value_ = value;
    null_ = false;
    dirty_ = true;
    return *this;
  }

  const T& value() const { return value_; }
  // Reads like the plain member it stands for.
  operator const T&() const { return value_; }

  // Sets the value without marking it assigned (initial values of a constructor).
  void Reset(T value) {
    value_ = std::move(value);
    null_ = false;
    dirty_ = false;
  }

  SqlValue ToSql() const override;
  void FromSql(const SqlValue& value) override;
  void AssignFrom(const FieldBase& other) override { *this = static_cast<const Field&>(other); }
  void ResetToNull() override {
    value_ = T();
    null_ = true;
    dirty_ = false;
  }

  template <class U>
  requires(!std::is_base_of_v<FieldBase, U>) friend bool operator==(const Field& a, const U& b) {
    return a.value_ == b;
  }
  friend bool operator==(const Field& a, const Field& b) {
    return a.null_ == b.null_ && a.value_ == b.value_;
  }

 private:
  T value_;
};

extern template class Field<std::int32_t>;
extern template class Field<std::uint8_t>;
extern template class Field<bool>;
extern template class Field<double>;
extern template class Field<std::string>;
extern template class Field<DateTime>;

// Member types of the column kinds.
using KeyField = Field<std::int32_t>;   // counter key assigned by the database
using LongField = Field<std::int32_t>;  // 32-bit integer
using IntField = Field<std::int32_t>;   // 32-bit integer of small range
using ByteField = Field<std::uint8_t>;  // 8-bit unsigned
using BoolField = Field<bool>;          // flag, stored 0 or 1
using DoubleField = Field<double>;      // IPv4 addresses as their 32-bit value
using TextField = Field<std::string>;   // text of at most 255 characters
using DateField = Field<DateTime>;      // date and time in whole seconds

}  // namespace korvane::configdb

namespace korvane::configdb {

// The value of a field as a filter value: NULL when the field is NULL.
template <class T>
SqlValue ToSqlValue(const Field<T>& field) {
  return field.ToSql();
}

}  // namespace korvane::configdb
