// The receive path's tests: the link layer's fixture with a fake link object on switch 0,
// units fed to GetCsta3Data as octets, and what went back on the link read as units. Errors
// and rejects are recorded with the link callbacks' calls ("C3_OnROSE_error(0)").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/provider_testing/event_reports.h"
#include "provider_link_fixture.h"

namespace korvane::provider {

using testing::VoiceUnitEvent;
using Octets = std::vector<std::uint8_t>;

// Installs the refusal handlers that record their calls; every fixture of the receive
// path's tests does.
void InstallRefusalRecorder();

class ReceiveTest : public ProviderLinkTest {
 protected:
  ReceiveTest();

  // Encodes the unit and hands it to GetCsta3Data as switch s received it.
  bool Receive(const codec::CSTAMsg& unit, tapi::DWORD s = 0);
  bool ReceiveOctets(const Octets& octets, tapi::DWORD s = 0);

  // What the provider sent on switch 0, each unit as octets.
  std::vector<Octets> SentOctets() const;
  // The operation of every invoke sent on switch 0, in order.
  std::vector<int> SentInvokes() const;

  FakeLinkObject& object_;
};

}  // namespace korvane::provider
