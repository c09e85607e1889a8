// The engine's default transport.
#include "korvane/link/asn1_impl.h"
#include "korvane/link/tcp_link.h"

namespace korvane::link {

CstaRef<ICstaTcpLink> CCstaAsn1Impl::CreateTcpLink() {
  return CstaRef<ICstaTcpLink>::Adopt(new CCstaTcpLink());
}

}  // namespace korvane::link
