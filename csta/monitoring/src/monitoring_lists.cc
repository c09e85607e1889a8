// The list instantiations that the service types hold, compiled once here so that a fault in
// any of them shows in this library's own build.
#include "korvane/csta/monitoring.h"

namespace korvane::asn1 {

template class AsnList<AsnOcts>;
template class AsnList<AsnInt>;

}  // namespace korvane::asn1
