// Failure sites: each check of a generated decoder that can fail gets a code of its module,
// numbered in the order the decoders meet them; the wrapper length checks, which came later,
// after all others of the module.
#include "model_phases.h"

namespace korvane::asn1c {

int ClassInfo::Code(SiteKind kind, int member, int layer) const {
  for (const FailureSite& s : sites) {
    if (s.kind == kind && s.member == member && s.layer == layer) return s.code;
  }
  return 0;
}

void PlanFailureSites(const Model& model, ClassInfo& c, int& next) {
  const Type& t = *c.type;
  auto add = [&](SiteKind k, int member, int layer) {
    c.sites.push_back({k, member, layer, next--});
  };
  bool customContent = c.custom.count("BDecContent") > 0;
  bool customBDec = c.custom.count("BDec") > 0;
  if (t.kind == Kind::kSequence || t.kind == Kind::kChoice) {
    if (!customContent) {
      for (size_t i = 0; i < t.members.size(); ++i) {
        Wire w = model.WireOf(t.members[i].type.get());
        for (size_t l = 0; l < w.layers.size(); ++l) {
          if (Model::LayerChecked(w, l)) {
            add(SiteKind::kUnexpectedTag, static_cast<int>(i), static_cast<int>(l));
          }
        }
        if (t.kind == Kind::kSequence && !t.members[i].optional) {
          add(SiteKind::kMissing, static_cast<int>(i), -1);
        }
      }
      add(t.kind == Kind::kSequence ? SiteKind::kLengthDiscrepancy
                                    : SiteKind::kUnexpectedTagInChoice,
          -1, -1);
    }
    if (!customBDec && (t.kind == Kind::kSequence || !c.ownWire.layers.empty())) {
      add(SiteKind::kWrongTag, -1, -1);
    }
    return;
  }
  // A named primitive or list under a tag of its own checks that tag in its BDec, and the
  // inner identifier below each explicit wrapper, all with the wrong-tag text.
  if (c.def && t.tag && !customBDec) {
    add(SiteKind::kWrongTag, -1, -1);
    for (size_t l = 0; l < c.ownWire.layers.size(); ++l) {
      if (Model::LayerChecked(c.ownWire, l)) add(SiteKind::kWrongTag, -1, static_cast<int>(l));
    }
  }
}

void PlanWrapperLengthSites(const Model& model, ClassInfo& c, int& next) {
  const Type& t = *c.type;
  auto addLayers = [&](int member, const Wire& w) {
    for (size_t l = 0; l < w.layers.size(); ++l) {
      c.sites.push_back({SiteKind::kWrapperLength, member, static_cast<int>(l), next--});
    }
  };
  bool constructed = t.kind == Kind::kSequence || t.kind == Kind::kChoice;
  if (constructed && c.custom.count("BDecContent") == 0) {
    for (size_t i = 0; i < t.members.size(); ++i) {
      addLayers(static_cast<int>(i), model.WireOf(t.members[i].type.get()));
    }
  }
  // The class's own BDec: that of every SEQUENCE and CHOICE, and of a named primitive or
  // list under a tag of its own.
  if (c.custom.count("BDec") == 0 && (constructed || (c.def && t.tag))) addLayers(-1, c.ownWire);
}

}  // namespace korvane::asn1c
