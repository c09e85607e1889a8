// Annotations: each `--@` word fits the item it stands on and has its arguments.
#include <limits>
#include <map>

#include "model_phases.h"
#include "text.h"

namespace korvane::asn1c {
namespace {

enum class Item { kType, kMember, kNamedNumber };

const char* ItemName(Item item) {
  switch (item) {
    case Item::kType:
      return "type";
    case Item::kMember:
      return "member";
    case Item::kNamedNumber:
      return "named number";
  }
  return "";
}

// Words each item may carry. The map is built once, and `at` throws for an Item without a row, so
// a new enumerator needs one here.
const std::set<std::string>& AllowedOn(Item item) {
  static const std::map<Item, std::set<std::string>> m = {
      {Item::kType, {"class", "extern", "custom", "bits", "print-value-only", "table"}},
      {Item::kMember, {"class", "field", "print", "positional", "codec", "secret", "table"}},
      {Item::kNamedNumber, {"print"}},
  };
  return m.at(item);
}

// Tests the word's fit before its arguments. BitsOf and the table checks index `args` without
// looking at its size, so they depend on the counts enforced here.
void Check(const Annotations& a, Item item) {
  for (const Annotation& x : a.items) {
    if (!AllowedOn(item).count(x.word)) {
      throw CompileError(x.pos,
                         "annotation '" + x.word + "' does not apply to a " + ItemName(item));
    }
    // One argument is the minimum here, not the exact count: `custom` may list several, which
    // AddClass collects into a set.
    bool needsArg = x.word == "class" || x.word == "field" || x.word == "print" ||
                    x.word == "extern" || x.word == "bits" || x.word == "secret" ||
                    x.word == "custom";
    if (needsArg && x.args.empty()) throw CompileError(x.pos, "'" + x.word + "' needs an argument");
    if (x.word == "codec" && x.args.size() != 2) {
      throw CompileError(x.pos, "'codec' needs a class name and a header");
    }
    if (x.word == "table" && x.args.size() != 2) {
      throw CompileError(x.pos, "'table' needs a table name and a column");
    }
  }
}

// Walks only what is written in place. A reference is not followed to its target, so recursive
// types end the walk, and the target is checked as a definition of its own.
void CheckType(const Type& t) {
  for (const Member& m : t.members) {
    Check(m.annotations, Item::kMember);
    CheckType(*m.type);
  }
  if (t.element) CheckType(*t.element);
  for (const NamedNumber& n : t.named) Check(n.annotations, Item::kNamedNumber);
}

// `--@ bits n`: n is a bit count, like BIT STRING (SIZE (n)).
uint32_t BitsOf(const Annotation& a) {
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  const std::string& digits = a.args[0];
  if (!IsDigits(digits)) {
    throw CompileError(a.pos, "'bits' needs a number");
  }
  std::optional<uint64_t> n = DecimalValue(digits);  // none: beyond 64 bits
  // Two limits meet here: 4294967296 parses as 64 bits but exceeds kMax, while a longer number may
  // give no value at all. Both are refused before the narrowing cast.
  if (!n || *n > kMax) throw CompileError(a.pos, "bit counts lie in 0.." + std::to_string(kMax));
  return static_cast<uint32_t>(*n);
}

}  // namespace

void CheckAnnotations(SourceFile& file) {
  for (auto& m : file.modules) {
    for (auto& d : m->types) {
      Check(d->annotations, Item::kType);
      CheckType(*d->type);
      // Must follow Check, which guarantees the argument that BitsOf reads.
      if (const Annotation* bits = d->annotations.Find("bits")) {
        uint32_t count = BitsOf(*bits);
        if (d->type->kind == Kind::kBitString) d->type->sizeBits = count;
      }
    }
  }
}

}  // namespace korvane::asn1c
