// Wire forms: the identifiers that a value of a type is written under, explicit wrappers
// outermost first, and the tags that may start it.
#include <cstdio>

#include "model_phases.h"

namespace korvane::asn1c {
namespace {

constexpr uint32_t kConstructed = 0x20000000u;

uint32_t TagWord(TagClass c, uint32_t number) {
  return (static_cast<uint32_t>(c) << 30) | (number << 24);
}

// Universal identifier of a builtin (constructed form for SEQUENCE and SET OF).
uint32_t UniversalTag(Kind k) {
  switch (k) {
    case Kind::kSequence:
    case Kind::kSequenceOf:
      return 0x30000000;
    case Kind::kSetOf:
      return 0x31000000;
    case Kind::kEnumerated:
      return 0x0A000000;
    case Kind::kInteger:
      return 0x02000000;
    case Kind::kBitString:
      return 0x03000000;
    case Kind::kBoolean:
      return 0x01000000;
    case Kind::kNull:
      return 0x05000000;
    case Kind::kOctetString:
      return 0x04000000;
    case Kind::kObjectIdentifier:
      return 0x06000000;
    case Kind::kIA5String:
      return 0x16000000;
    case Kind::kGeneralizedTime:
      return 0x18000000;
    case Kind::kObjectDescriptor:
      return 0x07000000;
    default:
      return 0;
  }
}

bool IsConstructed(Kind k) {
  return k == Kind::kSequence || k == Kind::kSequenceOf || k == Kind::kSetOf;
}

}  // namespace

std::string TagHex(uint32_t tagWord) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", tagWord);
  return buf;
}

bool IsStringKind(Kind k) {
  return k == Kind::kOctetString || k == Kind::kBitString || k == Kind::kIA5String ||
         k == Kind::kGeneralizedTime || k == Kind::kObjectDescriptor;
}

Wire Model::WireOf(const Type* t) const {
  std::vector<Tag> tags;
  const Type* cur = t;
  for (;;) {
    if (cur->tag) tags.push_back(*cur->tag);
    if (cur->kind != Kind::kReference) break;
    cur = cur->target->type.get();
  }
  Wire w;
  w.base = cur;
  bool baseIsChoice = cur->kind == Kind::kChoice;
  bool baseIsAny = cur->kind == Kind::kAny;
  // An implicit tag replaces the identifier of the next tag in the chain (or the base's).
  bool haveOverride = false;
  uint32_t overrideWord = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    uint32_t word = haveOverride ? overrideWord : TagWord(tags[i].tagClass, tags[i].number);
    haveOverride = false;
    bool isLast = i + 1 == tags.size();
    bool implicit = tags[i].mode == Tagging::kImplicit && !(isLast && (baseIsChoice || baseIsAny));
    if (implicit) {
      haveOverride = true;
      overrideWord = word;
    } else {
      w.layers.push_back(word | kConstructed);
    }
  }
  if (baseIsChoice) {
    w.innerIsChoice = true;
  } else if (baseIsAny) {
    w.innerIsAny = true;
  } else {
    uint32_t constructed = IsConstructed(cur->kind) ? kConstructed : 0u;
    w.innerTag = haveOverride ? (overrideWord | constructed) : UniversalTag(cur->kind);
    w.bothForms = IsStringKind(cur->kind);
  }
  return w;
}

std::vector<uint32_t> Model::FirstTags(const Wire& w) const {
  if (!w.layers.empty()) return {w.layers.front()};
  if (w.innerIsAny) return {};
  if (!w.innerIsChoice) {
    if (w.bothForms) return {w.innerTag, w.innerTag | kConstructed};
    return {w.innerTag};
  }
  std::vector<uint32_t> tags;
  for (const Member& alt : w.base->members) {
    std::vector<uint32_t> t = FirstTags(WireOf(alt.type.get()));
    tags.insert(tags.end(), t.begin(), t.end());
  }
  return tags;
}

bool Model::LayerChecked(const Wire& w, size_t layer) {
  if (layer + 1 < w.layers.size()) return true;
  return !w.innerIsChoice && !w.innerIsAny;
}

Wire OwnWire(const Model& model, const ClassInfo& c) {
  if (c.def) return model.WireOf(c.type);
  // An inner class carries no tags of its own: its container writes the member's. It is
  // never a reference, so its type is its own base.
  Wire w;
  w.base = c.type;
  w.innerIsChoice = c.type->kind == Kind::kChoice;
  w.innerTag = UniversalTag(c.type->kind);
  w.bothForms = IsStringKind(c.type->kind);
  return w;
}

}  // namespace korvane::asn1c
