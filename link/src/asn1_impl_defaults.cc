// Default transport and event-log hooks of the engine.
#include "korvane/link/asn1_impl.h"
#include "korvane/link/tcp_link.h"

namespace korvane::link {

CstaRef<ICstaTcpLink> CCstaAsn1Impl::CreateTcpLink() {
  return CstaRef<ICstaTcpLink>::Adopt(new CCstaTcpLink());
}

void CCstaAsn1Impl::ReportEvent(std::uint32_t /*eventId*/) {}

}  // namespace korvane::link
