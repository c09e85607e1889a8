// The passes of Model::Build besides the naming of definitions, classes and fields, one file
// each, in the order Build runs them. Each reads the model through its queries and changes
// only what its comment names.
#pragma once

#include <memory>
#include <vector>

#include "model.h"

namespace korvane::asn1c {

// model_annotations.cc: every annotation fits the item it stands on and has its arguments;
// `--@ bits n` sets the bit count of its BIT STRING.
void CheckAnnotations(SourceFile& file);

// model_order.cc: fills m.classes, the module's classes in failure-numbering order: the
// `--@ order` list, else `all` as named (inner classes first, then the named types).
// External classes are left out.
void OrderClasses(Module& m, const std::vector<ClassInfo*>& all);

// model_wire_forms.cc: the tags that a class writes and checks itself (a named type its
// definition's, an inner class none: its container writes the member's).
Wire OwnWire(const Model& model, const ClassInfo& c);

// model_tag_clashes.cc: the alternatives of a CHOICE, and each SEQUENCE member and the
// OPTIONAL members right before it, start with different tags; an open type stands last,
// untagged and OPTIONAL.
void CheckTagClashes(const Model& model, const ClassInfo& c);

// model_tables.cc: binds the classes that table rows name (a class that no loaded module
// defines is an error at the row), then checks each `--@ table` against its table.
void ResolveTables(std::vector<OpTable>& tables,
                   const std::vector<std::unique_ptr<ClassInfo>>& classes);
void CheckTableUse(const Model& model, const ClassInfo& c);

// model_failure_sites.cc: numbers c's decode failure sites from `next` downwards, in the order
// its decoders meet them.
void PlanFailureSites(const Model& model, ClassInfo& c, int& next);
// The same for the length checks of c's explicit wrappers, which every module numbers after
// all its other sites (so that adding them moved no code): per member in member order, then
// the class's own wrappers, each outermost first.
void PlanWrapperLengthSites(const Model& model, ClassInfo& c, int& next);

}  // namespace korvane::asn1c
