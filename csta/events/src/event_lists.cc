// The list instantiation that only the event types hold, compiled once here so that a fault
// in it shows in this library's own build.
#include "korvane/csta/events.h"

namespace korvane::asn1 {

template class AsnList<CSTA3V6::OtherCall>;

}  // namespace korvane::asn1
